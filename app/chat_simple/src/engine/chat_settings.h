#pragma once
// A chat's settings on this device and on the service: timed mutes and the timers that end
// them, calls to voicemail, the automatic delay, and a friend chat's settings kept on the
// service (disappearing time, refusals, appear-offline). The chat engine (velto_chat.h) owns it
// and passes the screens' calls on; the per-chat notice choices are also written to the chat
// notifications so that the push handler reads them without the engine.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/chat_hooks.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/server/message_transport.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ChatNotifications;

class ChatSettings {
public:
    struct MuteOptions {
        MuteOptions() {}
        std::optional<std::chrono::milliseconds> forHow;
        std::optional<Timestamp> until;
        bool send = true;  // false: the change came from the service's marks
    };

    // `notifications` may be none (tests); timers stop with `owner`.
    // The chat marks sync, the friends list and appear-offline hear of changes through the
    // neighbours' `hooks`.
    ChatSettings(ConversationBook& book, ChatCalls& calls, AccountSession& account, ChatEvents& events, const ChatHooks& hooks,
                 ChatNotifications* notifications, QObject* owner);

    // Reads the mutes and voicemail choices kept with the notifications and arms the mute timers.
    void followKept();

    QCoro::Task<> setMuted(QString key, bool muted, MuteOptions options = {});
    std::optional<Timestamp> muteEnd(const QString& key) const;
    QCoro::Task<> setCallsToVoicemail(qint64 userId, bool on, std::optional<qint64> hours = {});
    bool callsToVoicemail(const QString& key) const { return voicemailKeys_.contains(key); }
    QCoro::Task<ConversationLimits> setSettings(qint64 userId, Json changes);
    QCoro::Task<ConversationLimits> settings(qint64 userId);
    QCoro::Task<> setAutoDelay(QString key, qint64 minutes);

private:
    QCoro::Task<> followMutes();
    void armMute(const QString& key, Timestamp end);
    void keepSettings(qint64 userId, const ConversationLimits& limits);
    void keepVoicemail(const QString& key, bool on);

    ConversationBook& book_;
    ChatCalls& calls_;
    ChatNotifications* notifications_;
    AccountSession& account_;
    ChatEvents& events_;
    const ChatHooks& hooks_;
    QObject* owner_;
    QSet<QString> voicemailKeys_;
    QHash<QString, Timestamp> muteEnds_;
    std::map<QString, Timer> muteTimers_;
};

}  // namespace velto
