#pragma once
// The service's log of account events, shown as notices in the self chat, and the name this
// device goes by that the log and the device list tell. One fetch at a time: a fetch asked for
// during one runs once more after it. The chat engine (velto_chat.h) owns it; the line receiver
// fetches it again when the service says so, and the senders file the self chat's lines under
// the thread named after this device.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/chat_hooks.h"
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
    // A local notice for each fresh locate event (`showNotice`), when the neighbours' `hooks`
    // want them. Work awaited ends quietly once `owner` is gone.
    using ShowNotice = std::function<QCoro::Task<>(QString title, QString body)>;
    SystemMessages(ConversationBook& book, ChatCalls& calls, AccountSession& account, ChatEvents& events,
                   const ChatHooks& hooks, const ShowNotice& showNotice, QObject* owner)
        : book_(book), calls_(calls), account_(account), events_(events), hooks_(hooks), showNotice_(showNotice), owner_(owner) {}

    static std::optional<ChatLine> lineOf(const Json& event);
    QCoro::Task<> fetch() { co_await fetchRun_.run(); }
    // Asks the service's device list for this device's name while none is known.
    QCoro::Task<> learnDeviceName();
    // Empty while unknown.
    const QString& deviceName() const { return deviceName_; }
    // The self chat's thread to the other devices as this device names it; none for other chats.
    QString otherDevicesName() const;
    std::optional<MessageThreadRef> selfThreadRef(const Conversation& conversation) const;
    void forgetDeviceName() { deviceName_.clear(); }

private:
    QCoro::Task<> runFetch();
    void learnName(const std::vector<Json>& events);
    void announceLocate(const std::vector<ChatLine>& fresh);

    ConversationBook& book_;
    ChatCalls& calls_;
    AccountSession& account_;
    ChatEvents& events_;
    const ChatHooks& hooks_;
    const ShowNotice& showNotice_;
    QObject* owner_;
    QString deviceName_;
    CoalescedRun fetchRun_{[this] { return runFetch(); }};
};

}  // namespace velto
