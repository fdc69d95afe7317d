#pragma once
// The service's log of account events, shown as notices in the self chat, and the name this
// device goes by that the log and the device list tell. One fetch at a time: a fetch asked for
// during one runs once more after it. The line receiver (line_receiver.h) owns it.
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/server/message_transport.h"
#include "toolkit_core/src/coalesced_run.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class SystemMessages {
public:
    struct Engine {
        std::function<bool()> signedIn;
        std::function<qint64()> me;
        std::function<qint64()> deviceId;
        std::function<QString()> token;
        std::function<const QObject*()> accountScope;
        std::function<const Conversation&()> yourself;
        // A local notice for each fresh locate event, when the app wants them.
        std::function<bool()> announceLocate;
        std::function<void(const QString& title, const QString& body)> showNotice;
        std::function<void()> notify;
        std::function<void()> keep;
    };

    // Work awaited ends quietly once `owner` is gone.
    SystemMessages(ConversationBook& book, ChatCalls& calls, Engine engine, QObject* owner)
        : book_(book), calls_(calls), engine_(std::move(engine)), owner_(owner) {}

    static std::optional<ChatLine> lineOf(const Json& event);
    QCoro::Task<> fetch() { co_await fetchRun_.run(); }
    // Asks the service's device list for this device's name while none is known.
    QCoro::Task<> learnDeviceName();
    // Empty while unknown.
    const QString& deviceName() const { return deviceName_; }
    void forgetDeviceName() { deviceName_.clear(); }

private:
    QCoro::Task<> runFetch();
    void learnName(const std::vector<Json>& events);
    void announceLocate(const std::vector<ChatLine>& fresh);

    ConversationBook& book_;
    ChatCalls& calls_;
    Engine engine_;
    QObject* owner_;
    QString deviceName_;
    CoalescedRun fetchRun_{[this] { return runFetch(); }};
};

}  // namespace velto
