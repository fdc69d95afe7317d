// The chat engine's slots: the chat style and marks that a start run pulls, keep-Yourself-at-top,
// emoji in colour, appear-offline, group key checks, picture news, locate notices, and the mute
// marks that travel both ways between the engine and the marks queue.
#include "account/src/services/appear_offline.h"
#include "account/src/services/friend_requests.h"
#include "account/src/services/member_picture_news.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/velto_emoji.h"
#include "chat_simple/src/synced/chat_marks.h"
#include "chat_simple/src/synced/chat_style.h"
#include "e2e/src/device_keys.h"
#include "one/src/service_wiring.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

namespace {

// The engine's muted chats now, each with its end when it has one.
QMap<QString, std::optional<Timestamp>> mutedChats() {
    QMap<QString, std::optional<Timestamp>> muted;
    for (const QString& key : ChatNotifications::instance().mutedChats())
        muted.insert(key, VeltoChat::instance().chatSettings().muteEnd(key));
    return muted;
}

// The service's mute state, taken without sending a mark back.
void takeMute(const QString& chatKey, bool muted, std::optional<Timestamp> until) {
    ChatSettings::MuteOptions options;
    options.until = until;
    options.send = false;
    startTask(QStringLiteral("chat mute"), VeltoChat::instance().chatSettings().setMuted(chatKey, muted, options));
}

}  // namespace

SubsystemWiring chatWiring() {
    using wiring::set;
    return {
        QStringLiteral("chat"),
        {
            set(VELTO_SLOT(VeltoChat::hooks.syncStyle),
                [] { return ChatStyle::instance().sync(); }),
            set(VELTO_SLOT(VeltoChat::hooks.syncMarks),
                [] { return ChatMarks::instance().sync(); }),
            set(VELTO_SLOT(VeltoChat::hooks.keepYourselfAtTop),
                [] { return ChatStyle::instance().keepYourselfAtTop(); }),
            set(VELTO_SLOT(VeltoChat::hooks.emojiColour), &VeltoEmoji::colour),
            set(VELTO_SLOT(VeltoChat::hooks.markChanged),
                [](const QString& kind, const QString& key) { ChatMarks::instance().changed(kind, key); }),
            // The chat engine's seen marks, settings, sends and silent pings respect appear-offline.
            set(VELTO_SLOT(VeltoChat::hooks.hidesFrom),
                [](qint64 userId) { return AppearOffline::instance().hidesFrom(userId); }),
            set(VELTO_SLOT(VeltoChat::hooks.hiddenFromEveryone),
                [] { return AppearOffline::instance().everyone(); }),
            set(VELTO_SLOT(VeltoChat::hooks.rememberAppearOffline),
                [](qint64 userId, bool hidden) { AppearOffline::instance().remember(userId, hidden); }),
            set(VELTO_SLOT(VeltoChat::hooks.isAppearOfflineRefusal),
                [](const ApiException& error) { return AppearOffline::isRefusal(error); }),
            set(VELTO_SLOT(VeltoChat::hooks.appearOfflineRefusedBy),
                [](qint64 userId) { return AppearOffline::instance().refusedBy(userId); }),
            // A member joined or left a group: its next seal checks the member devices again.
            set(VELTO_SLOT(VeltoChat::hooks.groupChanged),
                [](qint64 groupId) { DeviceKeys::instance().groups().changed(groupId); }),
            set(VELTO_SLOT(VeltoChat::hooks.pictureChanged), [](qint64 userId) {
                    MemberPictureNews::instance().add(MemberPictureChange{userId, std::nullopt, true});
                }),
            set(VELTO_SLOT(VeltoChat::hooks.friendRequestCame), [](qint64) {
                    FriendRequests::instance().pushed(QStringLiteral("friend_request"), {});
                }),
            // Fresh locate events in the self chat raise a local notice on this platform.
            set(VELTO_SLOT(VeltoChat::hooks.announceLocateEvents), true),
            set(VELTO_SLOT(ChatMarks::hooks.mutedChats),
                mutedChats),
            set(VELTO_SLOT(ChatMarks::hooks.setMuted),
                takeMute),
        }};
}

}  // namespace velto
