#pragma once
// One registration ("host") or join ("guest") on the service's relay: a mailbox addressed by
// the session token and the channel key the relay hands out. The channel polls "receive" with
// its cursor at the relay's pace, posts "send" one at a time in call order, and ends with
// "leave". It owns its own HTTP client; at most one receive and one send are on their way.
//
// Held by shared pointer: the polling loop and the send chain keep the channel alive until they
// end, and call back nothing once the channel was left.
#include "platform/src/json.h"
#include "session_share/src/models/relay_refusal.h"
#include "toolkit_core/src/tasks.h"

#include <QNetworkAccessManager>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class RelayChannel : public std::enable_shared_from_this<RelayChannel> {
public:
    static constexpr std::chrono::seconds hostTimeout{10};
    static constexpr std::chrono::seconds guestTimeout{12};
    static constexpr std::chrono::milliseconds defaultPause{1000};
    static constexpr std::chrono::seconds defaultIdleLimit{30};
    static constexpr std::chrono::seconds sendChainWait{2};
    static constexpr std::chrono::seconds leaveWait{3};
    static inline const QString noKey = QStringLiteral("no key");

    using OnClosed = std::function<void(std::optional<int> closeCode)>;
    using OnFrames = std::function<void(const std::vector<Json>& frames)>;

    // Registers or joins with `extra` as the request body. A "crossed" answer calls onCrossed
    // with its detail before the channel is given. Fails with RelayRefusal (also "no key"
    // when the answer holds none) or the network's failure.
    static QCoro::Task<std::shared_ptr<RelayChannel>> open(bool asHost, QString token,
                                                           std::chrono::milliseconds timeout,
                                                           Json extra = Json::object(),
                                                           std::function<void(QString)> onCrossed = {});
    ~RelayChannel();

    // Polls until the channel closes; onClosed gets the close code (or none) once when the
    // relay ends the channel, never after leave.
    QCoro::Task<> poll(OnClosed onClosed, OnFrames onFrames);
    // Queues one "send" of {"key"} plus `body`; onClosed hears a refusal with a close code.
    void send(Json body, std::function<void(const RelayRefusal&)> onClosed = {});
    QCoro::Task<> leave();
    // Ends the current pause: the next "receive" goes out at once.
    void pollNow();

    bool isOpen() const { return open_; }
    const QString& token() const { return token_; }
    const QString& key() const { return key_; }
    std::chrono::milliseconds pollPause() const { return pause_; }

private:
    RelayChannel(QString token, QString key, std::chrono::milliseconds timeout);

    QCoro::Task<> sendStep(std::shared_ptr<Completion<>> previous, std::shared_ptr<Completion<>> mine,
                           Json body, std::function<void(const RelayRefusal&)> onClosed);

    std::unique_ptr<QNetworkAccessManager> client_;
    QString token_;
    QString key_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds pause_ = defaultPause;
    std::chrono::seconds idleLimit_ = defaultIdleLimit;
    qint64 cursor_ = 0;
    bool open_ = true;
    std::shared_ptr<Completion<>> sendTail_;
    std::shared_ptr<Completion<>> wake_;
};

}  // namespace velto
