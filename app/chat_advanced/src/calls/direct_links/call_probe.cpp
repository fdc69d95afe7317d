#include "chat_advanced/src/calls/direct_links/call_probe.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/services/member_presences.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/server_time.h"
#include "chat_advanced/src/calls/direct_links/direct_signals.h"
#include "chat_advanced/src/calls/direct_links/router_check.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace velto {

namespace {

const QString probeType = QStringLiteral("probe");
const QString answerType = QStringLiteral("probe-answer");

QString newProbeId() {
    return QStringLiteral("p") + QString::number(Clock::nowUtc().micros(), 36);
}

qint64 secondsBetween(Timestamp from, Timestamp to) { return (to.micros() - from.micros()) / 1000000; }

}  // namespace

namespace {

// The account, the friends list, the blocked members, the appear-offline setting, the
// presences, the call engine, the router check and the direct signals.
class AppCallProbeHost final : public CallProbeHost {
public:
    AppCallProbeHost() : device_(VeltoCalls::hookedDevice()), stun_(VeltoCalls::hookedStunServers()) {}

    QString token() const override {
        return VeltoAccount::instance().deviceToken();
    }
    qint64 account() const override {
        const auto& account = VeltoAccount::instance().account();
        return VeltoAccount::instance().signedIn() && account ? account->userId : qint64(0);
    }
    bool isFriend(qint64 userId) const override {
        return VeltoChat::hooks.friendLabel && VeltoChat::hooks.friendLabel(userId).has_value();
    }
    bool isBlocked(qint64 userId) const override { return BlockedMembers::instance().isBlocked(userId); }
    bool hidesFrom(qint64 userId) const override { return AppearOffline::instance().hidesFrom(userId); }
    bool presentNow(qint64 userId) const override { return MemberPresences::instance().of(userId) == MemberPresence::now; }
    bool callAllows(qint64 userId) const override {
        const CallState& call = VeltoCalls::instance().state();
        return !call.inProgress() || call.peerUserId == userId;
    }
    QCoro::Task<> routerCheck() override { return RouterCheck::instance().run(); }
    void routerAgain() override { RouterCheck::instance().again(); }
    QCoro::Task<> send(qint64 to, QString id, QString type, QString sdp, QStringList lan) override {
        return DirectSignals::send(to, std::move(id), std::move(type), std::move(sdp), std::move(lan));
    }
    QCoro::Task<> fetch() override { return DirectSignals::fetch(); }
    std::shared_ptr<RtcPeerConnection> connection() override { return DirectSignals::connection(device_, stun_); }

private:
    RtcDevice* device_;
    QStringList stun_;
};

}  // namespace

CallProbe& CallProbe::instance() {
    static CallProbe* made = [] {
        static AppCallProbeHost host;
        auto* probe = new CallProbe(host, std::make_shared<ApiClient>(ApiClient::kDefaultTimeout));
        DirectSignals::on({probeType, answerType}, [probe](const Json& signal) { probe->heard(signal); });
        probe->watch().start([probe] { probe->networkChanged(); });
        return probe;
    }();
    return *made;
}

CallProbe::CallProbe(CallProbeHost& host, std::shared_ptr<ApiClient> api, NetworkWatch::Lister interfaces, QObject* parent)
    : QObject(parent), host_(host), api_(std::move(api)), watch_(std::move(interfaces)) {}

bool CallProbe::mayReach(qint64 userId) const {
    return host_.isFriend(userId) && !host_.isBlocked(userId) && !host_.hidesFrom(userId);
}

void CallProbe::lookedUp(qint64 userId) {
    const Timestamp now = Clock::nowUtc();
    for (auto& [member, at] : lookedUp_) {
        if (member == userId) {
            at = now;
            return;
        }
    }
    lookedUp_.append({userId, now});
}

std::optional<CallProbe::Entry> CallProbe::entryOf(qint64 userId) const {
    const auto found = routes_.find(userId);
    if (found == routes_.end()) return std::nullopt;
    return found->second;
}

std::optional<CallRoute> CallProbe::routeOf(qint64 userId) const {
    const std::optional<Entry> entry = entryOf(userId);
    if (!entry || secondsBetween(entry->at, Clock::nowUtc()) > kept.count()) return std::nullopt;
    return entry->route;
}

void CallProbe::forget(qint64 userId) {
    if (routes_.erase(userId)) notify();
}

void CallProbe::warm(qint64 userId) {
    startOwnedTask(this, QStringLiteral("call probe"), [this, userId]() -> QCoro::Task<> {
        auto probing = probe(userId);
        co_await probing;
    });
}

void CallProbe::warmFromBar(qint64 userId) {
    if (const auto held = unansweredAt_.find(userId); held != unansweredAt_.end()) {
        if (secondsBetween(held->second, Clock::nowUtc()) < holdUnanswered.count()) return;
        unansweredAt_.erase(held);
    }
    warm(userId);
}

QCoro::Task<std::optional<CallRoute>> CallProbe::lookup(qint64 userId) {
    if (userId < 1) co_return std::nullopt;
    lookedUp(userId);
    auto asking = attempt(askRoute(userId));
    Attempt<std::optional<CallRoute>> route = co_await asking;
    if (route) co_return *route;
    debugLine(QStringLiteral("call route lookup: ") + errorText(route.failure()));
    co_return std::nullopt;
}

QCoro::Task<std::optional<CallRoute>> CallProbe::askRoute(qint64 userId) {
    ApiClient::GetOptions options;
    options.token = token();
    auto asking = guarded(this, withTimeLimit(api_->get(routePath + u'/' + QString::number(userId), options),
                                              std::chrono::duration_cast<std::chrono::milliseconds>(lookupWithin)));
    const Json answer = co_await asking;
    const Json* direct = json::member(answer, "direct");
    if (!direct || !direct->is_boolean()) {
        forget(userId);
        co_return std::nullopt;
    }
    const CallRoute route = direct->get<bool>() ? CallRoute::direct : CallRoute::server;
    const Timestamp testedAt = parseIsoTime(json::text(answer, "testedAt")).value_or(Timestamp());
    const QString source = json::text(answer, "source");
    if (source != QLatin1String("pair") && source != QLatin1String("routers")) {
        if (testedAt < networkChangedAt_ || secondsBetween(testedAt, Clock::nowUtc()) > storedFresh.count())
            co_return std::nullopt;
    }
    routes_[userId] = Entry{route, json::text(answer, "technique"), Clock::nowUtc()};
    co_return route;
}

QCoro::Task<std::optional<CallRoute>> CallProbe::probe(qint64 userId, bool duringCall) {
    if (userId <= 0 || probing_.contains(userId)) co_return std::nullopt;
    if (!duringCall && routeOf(userId)) co_return std::nullopt;
    if (!host_.callAllows(userId)) co_return std::nullopt;
    if (host_.account() == 0 || !mayReach(userId)) co_return std::nullopt;
    if (!duringCall && !host_.presentNow(userId)) co_return std::nullopt;
    if (!duringCall) {
        auto checking = guarded(this, host_.routerCheck());
        co_await checking;
        auto looking = guarded(this, lookup(userId));
        if (const std::optional<CallRoute> stored = co_await looking) {
            notify();
            co_return stored;
        }
        if (probing_.contains(userId)) co_return std::nullopt;
    }

    probing_.insert(userId);
    lookedUp(userId);
    notify();
    const QString id = newProbeId();
    pending_[id] = Pending{userId, std::make_shared<Completion<Json>>()};
    std::shared_ptr<RtcPeerConnection> connection;
    std::optional<Entry> found;
    try {
        connection = host_.connection();
        auto running = guarded(this, runProbe(userId, id, connection));
        found = co_await running;
    } catch (const OwnerGone&) {
        if (connection) connection->close();
        throw;
    } catch (const TimeoutException&) {
        // Nobody answered: nothing is known, and the top bar leaves that member be for a while.
        unansweredAt_[userId] = Clock::nowUtc();
    } catch (...) {
        debugLine(QStringLiteral("call probe: ") + errorText(std::current_exception()));
    }
    pending_.erase(id);
    probing_.remove(userId);
    if (connection) connection->close();
    if (found) {
        routes_[userId] = *found;
        startOwnedTask(this, QStringLiteral("call route save"), [this, userId, entry = *found] { return save(userId, entry); });
    }
    notify();
    co_return found ? std::optional<CallRoute>(found->route) : std::nullopt;
}

QCoro::Task<CallProbe::Entry> CallProbe::runProbe(qint64 userId, QString id, std::shared_ptr<RtcPeerConnection> connection) {
    connection->createDataChannel(probeType, {});
    const std::shared_ptr<Completion<Result>> result = watchIce(connection);
    auto offering = connection->createOffer({});
    const RtcSessionDescription offer = co_await offering;
    auto gathering = DirectSignals::gather(connection, offer);
    const auto [sdp, lan] = co_await gathering;
    auto sending = host_.send(userId, id, probeType, sdp, lan);
    co_await sending;
    auto awaiting = awaitAnswer(pending_.at(id).answer);
    const Json answer = co_await awaiting;
    const RtcSessionDescription theirs{QStringLiteral("answer"), json::text(answer, "sdp")};
    auto describing = connection->setRemoteDescription(theirs);
    co_await describing;
    const Json lanOf = json::member(answer, "lan") ? *json::member(answer, "lan") : Json();
    auto adding = DirectSignals::addLan(connection, lanOf);
    co_await adding;
    Result outcome{false, QString()};
    try {
        auto connecting = result->wait(iceWithin);
        outcome = co_await connecting;
    } catch (const TimeoutException&) {
        // Not up in time: the way goes through the server.
    }
    co_return Entry{outcome.first ? CallRoute::direct : CallRoute::server, outcome.second, Clock::nowUtc()};
}

std::shared_ptr<Completion<CallProbe::Result>> CallProbe::watchIce(const std::shared_ptr<RtcPeerConnection>& connection) {
    auto result = std::make_shared<Completion<Result>>();
    auto reading = std::make_shared<bool>(false);
    std::weak_ptr<RtcPeerConnection> weak = connection;
    const auto up = [result, reading, weak] {
        if (result->isCompleted() || *reading) return;
        *reading = true;
        startTask(QStringLiteral("call probe technique"),
                  [](std::shared_ptr<Completion<Result>> done, std::weak_ptr<RtcPeerConnection> held) -> QCoro::Task<> {
                      QString technique;
                      try {
                          if (auto connection = held.lock()) {
                              auto asking = connection->getStats();
                              technique = techniqueOf(co_await asking);
                          }
                      } catch (...) {
                          debugLine(QStringLiteral("call probe technique: ") + errorText(std::current_exception()));
                      }
                      done->complete(Result{true, technique});
                  }(result, weak));
    };
    const auto down = [result, reading] {
        if (!*reading) result->complete(Result{false, QString()});
    };
    connection->onIceConnectionStateChange = [up, down](RtcIceConnectionState state) {
        if (state == RtcIceConnectionState::failed) down();
        if (state == RtcIceConnectionState::connected || state == RtcIceConnectionState::completed) up();
    };
    // webrtcbin leaves the ICE state of a connection without media at "new": its connection
    // state tells the same.
    connection->onConnectionStateChange = [up, down](RtcPeerConnectionState state) {
        if (state == RtcPeerConnectionState::failed) down();
        if (state == RtcPeerConnectionState::connected) up();
    };
    return result;
}

QString CallProbe::techniqueOf(const RtcStatsReport& stats) {
    const Json* pair = nullptr;
    for (const Json& report : stats.values()) {
        if (json::text(report, "type") != QLatin1String("candidate-pair")) continue;
        if (json::flag(report, "selected") ||
            (json::flag(report, "nominated") && json::text(report, "state") == QLatin1String("succeeded"))) {
            pair = &report;
            break;
        }
    }
    if (!pair) return {};
    const Json* local = stats.get(json::text(*pair, "localCandidateId"));
    const Json* remote = stats.get(json::text(*pair, "remoteCandidateId"));
    QString type = local ? json::text(*local, "candidateType") : QString();
    if (type == QLatin1String("host") && remote) {
        const QString theirs = json::text(*remote, "candidateType");
        if (!theirs.isEmpty() && theirs != QLatin1String("host")) type = theirs;
    }
    // A relayed address is UDP at the relay; how this side reached the relay is its "relayProtocol".
    QString protocol = local ? json::text(*local, "protocol", QStringLiteral("udp")).toLower() : QStringLiteral("udp");
    const QString relayed = local ? json::text(*local, "relayProtocol").toLower() : QString();
    if (type == QLatin1String("relay") && !relayed.isEmpty() && relayed != QLatin1String("none")) protocol = relayed;
    static const QRegularExpression unwanted(QStringLiteral("[^A-Za-z0-9_-]"));
    QString technique = type + u'-' + (protocol.isEmpty() ? QStringLiteral("udp") : protocol);
    technique.remove(unwanted);
    return technique.left(techniqueLength);
}

QCoro::Task<Json> CallProbe::awaitAnswer(std::shared_ptr<Completion<Json>> answer) {
    const Timestamp deadline = Clock::nowUtc().plusSeconds(answerWithin.count());
    for (;;) {
        const qint64 leftMs = (deadline.micros() - Clock::nowUtc().micros()) / 1000;
        if (leftMs <= 0) throw TimeoutException("no answer");
        try {
            auto waiting = answer->wait(std::min<std::chrono::milliseconds>(fetchEvery, std::chrono::milliseconds(leftMs)));
            const Json heard = co_await waiting;
            co_return heard;
        } catch (const TimeoutException&) {
        }
        auto fetching = guarded(this, host_.fetch());
        co_await fetching;
    }
}

void CallProbe::heard(const Json& signal) {
    const qint64 from = ApiClient::asInt(json::member(signal, "from")).value_or(0);
    const QString id = json::text(signal, "id");
    const QString type = json::text(signal, "type");
    if (type == answerType) {
        const auto found = pending_.find(id);
        if (found == pending_.end()) {
            debugLine(QStringLiteral("call probe answer: no probe %1 waits here").arg(id));
        } else if (found->second.userId != from) {
            debugLine(QStringLiteral("call probe answer: %1 came from another member").arg(id));
        } else {
            found->second.answer->complete(signal);
        }
        return;
    }
    if (type != probeType) return;
    if (from <= 0 || id.isEmpty() || answering_.contains(from)) return;
    if (!host_.callAllows(from) || !mayReach(from)) {
        debugLine(QStringLiteral("call probe answer: not answered for member %1").arg(from));
        return;
    }
    answering_.insert(from);
    startOwnedTask(this, QStringLiteral("call probe answer"), [this, from, signal] { return answer(from, signal); });
}

QCoro::Task<> CallProbe::answer(qint64 from, Json probe) {
    std::shared_ptr<RtcPeerConnection> connection;
    try {
        connection = host_.connection();
        const std::shared_ptr<Completion<Result>> result = watchIce(connection);
        const RtcSessionDescription theirs{QStringLiteral("offer"), json::text(probe, "sdp")};
        auto describing = connection->setRemoteDescription(theirs);
        co_await describing;
        const Json lan = json::member(probe, "lan") ? *json::member(probe, "lan") : Json();
        auto adding = DirectSignals::addLan(connection, lan);
        co_await adding;
        auto answering = connection->createAnswer();
        const RtcSessionDescription made = co_await answering;
        auto gathering = DirectSignals::gather(connection, made);
        const auto [sdp, candidates] = co_await gathering;
        auto sending = guarded(this, host_.send(from, json::text(probe, "id"), answerType, sdp, candidates));
        co_await sending;
        Result outcome{false, QString()};
        try {
            auto connecting = guarded(this, result->wait(iceWithin));
            outcome = co_await connecting;
        } catch (const TimeoutException&) {
        }
        routes_[from] = Entry{outcome.first ? CallRoute::direct : CallRoute::server, outcome.second, Clock::nowUtc()};
        notify();
        auto holding = guarded(this, delay(holdAnswer));
        co_await holding;
    } catch (const OwnerGone&) {
        if (connection) connection->close();
        throw;
    } catch (...) {
        debugLine(QStringLiteral("call probe answer: ") + errorText(std::current_exception()));
    }
    answering_.remove(from);
    if (connection) connection->close();
}

QCoro::Task<> CallProbe::save(qint64 userId, Entry entry) {
    const Json body{{"userId", userId}, {"direct", entry.route == CallRoute::direct}, {"technique", entry.technique.toStdString()}};
    ApiClient::SendOptions options;
    options.allowEmpty = true;
    auto putting = attempt([&] { return guarded(this, api_->send(QStringLiteral("PUT"), routePath, body, token(), options)); });
    if (const Attempt<Json> put = co_await putting; !put) debugLine(QStringLiteral("call route save: ") + errorText(put.failure()));
}

void CallProbe::networkChanged() {
    const Timestamp now = Clock::nowUtc();
    networkChangedAt_ = now;
    routes_.clear();
    unansweredAt_.clear();
    host_.routerAgain();
    routerTimer_ = Timer::singleShot(routerAfter, [this] {
        startOwnedTask(this, QStringLiteral("router check"), [this] { return host_.routerCheck(); });
    }, this);
    notify();
    const auto stale = [now](const auto& held) { return secondsBetween(held.second, now) > reprobeWithin.count(); };
    lookedUp_.erase(std::remove_if(lookedUp_.begin(), lookedUp_.end(), stale), lookedUp_.end());
    QList<qint64> members;
    for (const auto& held : lookedUp_) members.append(held.first);
    const qint64 account = host_.account();
    reprobeTimer_ = Timer::singleShot(reprobeAfter, [this, members, account] {
        startOwnedTask(this, QStringLiteral("call probe"), [this, members, account] {
            return reprobes_.submit<void>([this, members, account] { return reprobe(members, account); });
        });
    }, this);
}

QCoro::Task<> CallProbe::reprobe(QList<qint64> members, qint64 account) {
    for (qint64 member : members) {
        if (host_.account() != account) co_return;  // another account's members are not ours
        auto probing = guarded(this, probe(member));
        co_await probing;
    }
}

}  // namespace velto
