#pragma once
// The chat engine's slots that neighbouring subsystems fill once at start-up (empty: that part is
// off). The engine keeps them as `VeltoChat::hooks`; its parts are given them by reference.
#include "api_client/src/api_exception.h"
#include "chat_simple/src/models/conversation.h"
#include "platform/src/json.h"
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

struct ChatHooks {
    using Hooks = ChatHooks;  // the name VELTO_HOOK_FIELDS lists the fields under
    // The friends list: a friend's label, or none for one who is no friend; any member's label.
    std::function<std::optional<QString>(qint64 userId)> friendLabel;
    std::function<QString(qint64 userId)> labelOf;
    // The name of a circle, or none when it is unknown.
    std::function<std::optional<QString>(qint64 circleId)> circleName;
    // Emoji shown in colour.
    std::function<QString(const QString& text)> emojiColour;
    // Whether the self chat stays first in the chats list (true when unset).
    std::function<bool()> keepYourselfAtTop;
    // Work of other subsystems that a start run and a refresh pull; each may fail.
    std::function<QCoro::Task<>()> syncStyle;
    std::function<QCoro::Task<>()> syncMarks;
    std::function<QCoro::Task<>()> refreshFriends;
    std::function<QCoro::Task<>()> loadCircles;
    // Sign-out of the friends list and circles.
    std::function<void()> clearFriends;
    std::function<void()> clearCircles;
    // Fresh locate events raise a local notice while on.
    bool announceLocateEvents;
    // The chat add-ons: a chat's automatic delay, and the sound of new lines in these chats.
    std::function<std::optional<std::chrono::milliseconds>(const Conversation&)> autoDelayFor;
    std::function<void(const QStringList& chatKeys)> newsSound;
    // The call engine's direct signals carried by "probes" frames.
    std::function<void(const std::vector<Json>& probes)> probes;
    // The device keys check a group's member devices again on its next send.
    std::function<void(qint64 groupId)> groupChanged;
    // A member changed their profile picture.
    std::function<void(qint64 userId)> pictureChanged;
    // The service told of a friend request from this member as it came (not from the backlog).
    std::function<void(qint64 userId)> friendRequestCame;
    // Appear-offline: to that member and to everyone; whether a failure is the service's
    // refusal for it; remembering a refusal, and what the service reported for one member.
    std::function<bool(qint64 userId)> hidesFrom;
    std::function<bool()> hiddenFromEveryone;
    std::function<bool(const ApiException&)> isAppearOfflineRefusal;
    std::function<QCoro::Task<>(qint64 userId)> appearOfflineRefusedBy;
    std::function<void(qint64 userId, bool hidden)> rememberAppearOffline;
    // The chat marks sync: queues a "pin" or "mute" mark of a chat key for the service.
    std::function<void(const QString& kind, const QString& key)> markChanged;
    // Whether a direct peer link carries the live location of this message now; the call engine sets it.
    std::function<bool(qint64 serverId)> freshLocationHook;
    VELTO_HOOK_FIELDS(friendLabel, labelOf, circleName, emojiColour, keepYourselfAtTop, syncStyle, syncMarks,
                      refreshFriends, loadCircles, clearFriends, clearCircles, announceLocateEvents, autoDelayFor,
                      newsSound, probes, groupChanged, pictureChanged, friendRequestCame, hidesFrom,
                      hiddenFromEveryone, isAppearOfflineRefusal, appearOfflineRefusedBy, rememberAppearOffline,
                      markChanged, freshLocationHook)
};

}  // namespace velto
