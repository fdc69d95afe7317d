// The chat engine's slots: the chat style and marks that a start run pulls, keep-Yourself-at-top,
// emoji in colour, appear-offline, group key checks, picture news, locate notices, and the pin and
// mute marks the engine queues for the service.
#include "account/src/services/appear_offline.h"
#include "account/src/services/friend_requests.h"
#include "account/src/services/member_picture_news.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/velto_emoji.h"
#include "chat_simple/src/synced/chat_marks.h"
#include "chat_simple/src/synced/chat_style.h"
#include "e2e/src/device_keys.h"
#include "one/src/service_wiring.h"

namespace velto {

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
        }};
}

}  // namespace velto
