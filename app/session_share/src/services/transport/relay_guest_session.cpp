#include "session_share/src/services/transport/relay_guest_session.h"

#include "api_client/src/service_address.h"
#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/services/transport/web_socket_peer_link.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>

namespace velto {

std::optional<QString> RelayGuestSession::sentenceFor(std::optional<int> closeCode) {
    if (!closeCode) return std::nullopt;
    switch (*closeCode) {
    case RelayRefusal::unusableCode: return QStringLiteral("That code is not one this app can use.");
    case RelayRefusal::unknownSession:
        return QStringLiteral("That session is not on the service. Ask the host to keep their code on screen, or get "
                              "on the same Wi-Fi.");
    case RelayRefusal::expired: return QStringLiteral("That session has expired.");
    case RelayRefusal::hostLeft: return QStringLiteral("The host has left the session.");
    case RelayRefusal::full: return QStringLiteral("That session is full.");
    default: return std::nullopt;
    }
}

QCoro::Task<std::unique_ptr<RelayHostLink>> RelayGuestSession::connect(QString token,
                                                                       std::function<void(QString)> onCrossed,
                                                                       QString own) {
    std::shared_ptr<RelayChannel> channel;
    try {
        auto joining = RelayChannel::open(false, token, RelayChannel::guestTimeout,
                                          own.isEmpty() ? Json::object() : Json{{"own", own.toStdString()}},
                                          std::move(onCrossed));
        channel = co_await joining;
    } catch (const RelayRefusal& refusal) {
        throw PairingException(sentenceFor(refusal.closeCode())
                                   .value_or(QStringLiteral("The relay refused: ") + QString::fromUtf8(refusal.what()) +
                                             QStringLiteral(".")),
                               std::current_exception());
    } catch (...) {
        throw PairingException(QStringLiteral("Could not reach ") + serviceHostName(serviceBaseUrl()) +
                                   QStringLiteral(". Check this device is online — the other phone is not on this "
                                                  "network, so the session needs the internet."),
                               std::current_exception());
    }
    auto link = std::make_unique<RelayHostLink>(std::move(channel));
    co_return link;
}

RelayHostLink::RelayHostLink(std::shared_ptr<RelayChannel> channel) : channel_(std::move(channel)) {
    startTask(QStringLiteral("relay poll"),
              channel_->poll(guardedCallback(this, [this](std::optional<int> code) { closedBy(code); }),
                             guardedCallback(this, [this](const std::vector<Json>& frames) { onFrames(frames); })));
}

RelayHostLink::~RelayHostLink() {
    if (channel_->isOpen()) startTask(QStringLiteral("relay leave"), channel_->leave());
}

void RelayHostLink::onFrames(const std::vector<Json>& frames) {
    QPointer<RelayHostLink> self(this);
    for (const Json& frame : frames) {
        if (!self || incomingClosed()) return;
        const Json* data = json::member(frame, "data");
        if (!data || !data->is_string()) continue;
        const std::string& text = data->get_ref<const std::string&>();
        // A message larger than the transport carries is what a tampered link would send.
        if (qint64(text.size()) > WebSocketPeerLink::maxIncomingMessage) {
            closedBy(std::nullopt, std::make_exception_ptr(PairingException(WebSocketPeerLink::oversizeSentence)));
            return;
        }
        if (std::optional<WireMessage> message = WireMessage::tryParse(QString::fromStdString(text)))
            addFrame(std::move(*message));
    }
}

void RelayHostLink::closedBy(std::optional<int> closeCode, std::exception_ptr error) {
    startTask(QStringLiteral("relay leave"), channel_->leave());
    if (incomingClosed()) return;
    if (!error)
        if (std::optional<QString> sentence = RelayGuestSession::sentenceFor(closeCode))
            error = std::make_exception_ptr(PairingException(*sentence));
    QPointer<RelayHostLink> self(this);
    if (error) addError(error);
    if (self) endIncoming();
}

void RelayHostLink::sendText(const QString& text) {
    channel_->send(Json{{"data", text.toStdString()}},
                   guardedCallback(this, [this](const RelayRefusal& refusal) { closedBy(refusal.closeCode()); }));
}

QCoro::Task<> RelayHostLink::close() {
    auto channel = channel_;
    auto leaving = guarded(this, channel->leave());
    co_await leaving;
    endIncoming();
}

}  // namespace velto
