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
    return {QStringLiteral("chat"),
            {
                set("VeltoChat::hooks.syncStyle", VeltoChat::hooks.syncStyle,
                    std::function<QCoro::Task<>()>([] { return ChatStyle::instance().sync(); })),
                set("VeltoChat::hooks.syncMarks", VeltoChat::hooks.syncMarks,
                    std::function<QCoro::Task<>()>([] { return ChatMarks::instance().sync(); })),
                set("VeltoChat::hooks.keepYourselfAtTop", VeltoChat::hooks.keepYourselfAtTop,
                    std::function<bool()>([] { return ChatStyle::instance().keepYourselfAtTop(); })),
                set("VeltoChat::hooks.emojiColour", VeltoChat::hooks.emojiColour,
                    std::function<QString(const QString&)>(&VeltoEmoji::colour)),
                set("VeltoChat::hooks.markChanged", VeltoChat::hooks.markChanged,
                    std::function<void(const QString&, const QString&)>(
                        [](const QString& kind, const QString& key) { ChatMarks::instance().changed(kind, key); })),
                // The chat engine's seen marks, settings, sends and silent pings respect appear-offline.
                set("VeltoChat::hooks.hidesFrom", VeltoChat::hooks.hidesFrom,
                    std::function<bool(qint64)>([](qint64 userId) { return AppearOffline::instance().hidesFrom(userId); })),
                set("VeltoChat::hooks.hiddenFromEveryone", VeltoChat::hooks.hiddenFromEveryone,
                    std::function<bool()>([] { return AppearOffline::instance().everyone(); })),
                set("VeltoChat::hooks.rememberAppearOffline", VeltoChat::hooks.rememberAppearOffline,
                    std::function<void(qint64, bool)>(
                        [](qint64 userId, bool hidden) { AppearOffline::instance().remember(userId, hidden); })),
                set("VeltoChat::hooks.isAppearOfflineRefusal", VeltoChat::hooks.isAppearOfflineRefusal,
                    std::function<bool(const ApiException&)>(
                        [](const ApiException& error) { return AppearOffline::isRefusal(error); })),
                set("VeltoChat::hooks.appearOfflineRefusedBy", VeltoChat::hooks.appearOfflineRefusedBy,
                    std::function<QCoro::Task<>(qint64)>(
                        [](qint64 userId) { return AppearOffline::instance().refusedBy(userId); })),
                // A member joined or left a group: its next seal checks the member devices again.
                set("VeltoChat::hooks.groupChanged", VeltoChat::hooks.groupChanged,
                    std::function<void(qint64)>([](qint64 groupId) { DeviceKeys::instance().groupChanged(groupId); })),
                set("VeltoChat::hooks.pictureChanged", VeltoChat::hooks.pictureChanged,
                    std::function<void(qint64)>([](qint64 userId) {
                        MemberPictureNews::instance().add(MemberPictureChange{userId, std::nullopt, true});
                    })),
                set("VeltoChat::hooks.friendRequestCame", VeltoChat::hooks.friendRequestCame,
                    std::function<void(qint64)>([](qint64) { FriendRequests::instance().pushed(QStringLiteral("friend_request"), {}); })),
                // Fresh locate events in the self chat raise a local notice on this platform.
                set("VeltoChat::hooks.announceLocateEvents", VeltoChat::hooks.announceLocateEvents, true),
                set("ChatMarks::mutedChats", ChatMarks::mutedChats,
                    std::function<QMap<QString, std::optional<Timestamp>>()>(mutedChats)),
                set("ChatMarks::setMuted", ChatMarks::setMuted,
                    std::function<void(const QString&, bool, std::optional<Timestamp>)>(takeMute)),
            }};
}

}  // namespace velto
