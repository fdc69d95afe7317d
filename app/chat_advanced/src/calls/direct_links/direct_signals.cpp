/*
 * Carries signals between peers through the service and prepares the connections they describe.
 * Incoming ones pass from fetch(), or straight from a caller, into dispatch(), which looks up the
 * taker registered with on(); outgoing ones leave through send(). A connection is made with
 * connection() and described with gather(), and addLan() follows once the remote description is
 * set, because a WebRTC connection refuses candidates before that. The service and the table of
 * takers are shared statics made on first use.
 */
#include "chat_advanced/src/calls/direct_links/direct_signals.h"

#include "account/src/services/velto_account.h"
#include "chat_advanced/src/calls/call_addresses.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <map>
#include <stdexcept>

namespace velto {

namespace {

QString signedInToken() { return VeltoAccount::instance().deviceToken(); }

// A missing or null type gives an empty text and a type that is not a text gives its JSON form, so
// an odd probe finds no taker in dispatch() instead of failing.
QString typeOf(const Json& probe) {
    const Json* type = json::member(probe, "type");
    if (!type || type->is_null()) return {};
    return type->is_string() ? json::toText(*type) : QString::fromUtf8(json::dump(*type));
}

}  // namespace

// Returned by reference, so a caller can replace the client or the token source for later
// requests.
DirectSignals::Service& DirectSignals::service() {
    static Service made{std::make_shared<ApiClient>(ApiClient::kDefaultTimeout), signedInToken};
    return made;
}

std::map<QString, DirectSignals::Taker>& DirectSignals::takers() {
    static std::map<QString, Taker> table;
    return table;
}

void DirectSignals::on(const QStringList& types, Taker taker) {
    for (const QString& type : types) takers()[type] = taker;
}

void DirectSignals::dispatch(const std::vector<Json>& probes) {
    for (const Json& probe : probes) {
        const auto found = takers().find(typeOf(probe));
        if (found == takers().end()) continue;
        try {
            // A taker that throws is logged, and the probes after it are still handed out.
            found->second(probe);
        } catch (...) {
            debugLine(QStringLiteral("direct signal: ") + errorText(std::current_exception()));
        }
    }
}

QCoro::Task<> DirectSignals::fetch() {
    const QString token = service().token ? service().token() : QString();
    if (token.isEmpty()) co_return;
    ApiClient::GetOptions options;
    options.token = token;
    auto asking = attempt([&] { return service().api->get(path, options); });
    const Attempt<Json> answer = co_await asking;
    if (!answer) {
        debugLine(QStringLiteral("direct signals: ") + errorText(answer.failure()));
        co_return;
    }
    std::vector<Json> probes;
    if (const Json* list = json::member(*answer, "probes"); list && list->is_array())
        for (const Json& entry : *list)
            if (entry.is_object()) probes.push_back(entry);
    dispatch(probes);
}

QCoro::Task<> DirectSignals::send(qint64 to, QString id, QString type, QString sdp, QStringList lan) {
    Json body{{"to", to}, {"id", id.toStdString()}, {"type", type.toStdString()}, {"sdp", sdp.toStdString()}};
    // One candidate per line, the form addLan() splits again; an empty list leaves "lan" out.
    if (!lan.isEmpty()) body["lan"] = lan.join(u'\n').toStdString();
    ApiClient::SendOptions options;
    options.once = true;
    options.allowEmpty = true;
    const QString token = service().token ? service().token() : QString();
    auto posting = service().api->send(QStringLiteral("POST"), path, body, token, options);
    co_await posting;
}

std::shared_ptr<RtcPeerConnection> DirectSignals::connection(RtcDevice* device, const QStringList& stunServers) {
    if (!device) throw std::runtime_error("peer connections are not available on this device");
    RtcConfiguration configuration;
    // Without STUN servers the connection gathers only the device's own addresses.
    if (!stunServers.isEmpty()) configuration.iceServers.push_back(RtcIceServer{stunServers, {}, {}});
    configuration.iceTransportPolicy = QStringLiteral("all");
    configuration.sdpSemantics = QStringLiteral("unified-plan");
    return device->createPeerConnection(std::move(configuration));
}

QCoro::Task<std::pair<QString, QStringList>> DirectSignals::gather(std::shared_ptr<RtcPeerConnection> connection,
                                                                  RtcSessionDescription description) {
    auto gathered = std::make_shared<Completion<>>();
    // Set before setLocalDescription(), which starts the gathering; the state is read once more
    // afterwards in case gathering had already ended.
    connection->onIceGatheringStateChange = [gathered](RtcIceGatheringState state) {
        if (state == RtcIceGatheringState::complete) gathered->complete();
    };
    auto setting = connection->setLocalDescription(description);
    co_await setting;
    if (connection->iceGatheringState() == RtcIceGatheringState::complete) gathered->complete();
    try {
        auto waiting = gathered->wait(gatherFor);
        co_await waiting;
    } catch (const TimeoutException&) {
        // What was found so far is in the description.
    }
    connection->onIceGatheringStateChange = nullptr;
    // Read after the wait, since candidates are added to the local description as they are found;
    // the description passed in lacks them.
    const std::optional<RtcSessionDescription> current = connection->localDescription();
    co_return CallAddresses::split(current ? current->sdp : description.sdp);
}

QCoro::Task<> DirectSignals::addLan(std::shared_ptr<RtcPeerConnection> connection, Json lan) {
    if (!lan.is_string()) co_return;
    const QString text = json::toText(lan);
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty()) continue;
        // An SDP line such as "a=candidate:..." loses its "a=", which is not part of the candidate
        // itself; the fixed "0" and 0 below name the first media section.
        if (line.startsWith(QLatin1String("a="))) line = line.mid(2);
        // A line the connection cannot read is passed over; the others may still work.
        auto adding = attempt([&] { return connection->addIceCandidate(RtcIceCandidate{line, QStringLiteral("0"), 0}); });
        co_await adding;
    }
}

}  // namespace velto
