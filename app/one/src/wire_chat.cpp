// The chat model's slots in the chat engine: the chat style and marks that a start run pulls,
// keep-Yourself-at-top, emoji in colour, and the mute marks that travel both ways between the
// engine and the marks queue.
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/chat_marks.h"
#include "chat_simple/src/server/chat_style.h"
#include "chat_simple/src/server/velto_emoji.h"
#include "one/src/service_wiring.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

namespace {

// The engine's muted chats now, each with its end when it has one.
QMap<QString, std::optional<Timestamp>> mutedChats() {
    QMap<QString, std::optional<Timestamp>> muted;
    for (const QString& key : ChatNotifications::instance().mutedChats())
        muted.insert(key, VeltoChat::instance().muteEnd(key));
    return muted;
}

// The service's mute state, taken without sending a mark back.
void takeMute(const QString& chatKey, bool muted, std::optional<Timestamp> until) {
    VeltoChat::MuteOptions options;
    options.until = until;
    options.send = false;
    startTask(QStringLiteral("chat mute"), VeltoChat::instance().setMuted(chatKey, muted, options));
}

}  // namespace

SubsystemWiring chatWiring() {
    using wiring::set;
    return {QStringLiteral("chat"),
            {
                set("VeltoChat::syncStyle", VeltoChat::syncStyle,
                    std::function<QCoro::Task<>()>([] { return ChatStyle::instance().sync(); })),
                set("VeltoChat::syncMarks", VeltoChat::syncMarks,
                    std::function<QCoro::Task<>()>([] { return ChatMarks::instance().sync(); })),
                set("VeltoChat::keepYourselfAtTop", VeltoChat::keepYourselfAtTop,
                    std::function<bool()>([] { return ChatStyle::instance().keepYourselfAtTop(); })),
                set("VeltoChat::emojiColour", VeltoChat::emojiColour,
                    std::function<QString(const QString&)>(&VeltoEmoji::colour)),
                set("VeltoChat::markChanged", VeltoChat::markChanged,
                    std::function<void(const QString&, const QString&)>(
                        [](const QString& kind, const QString& key) { ChatMarks::instance().changed(kind, key); })),
                set("ChatMarks::mutedChats", ChatMarks::mutedChats,
                    std::function<QMap<QString, std::optional<Timestamp>>()>(mutedChats)),
                set("ChatMarks::setMuted", ChatMarks::setMuted,
                    std::function<void(const QString&, bool, std::optional<Timestamp>)>(takeMute)),
            }};
}

}  // namespace velto
