#pragma once
// The chats a feature may send something to: Yourself (to the other devices and on this device
// only), the chats with lines and the groups, the friends without a chat yet and the circles
// through which several of them are picked at once; and, for a copy, the threads of the chats.
// Read from what the engine and the friends list hold now.
#include "chat_simple/src/models/chat_thread.h"
#include "toolkit_core/src/hooks.h"
#include "zavevid/src/velto_friend.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

class VeltoChat;

struct PickableChat {
    QString key;
    QString title;
    qint64 userId = 0;
    QList<qint64> members{};  // a circle's members offered through it
    std::optional<ChatThread> thread{};

    // The key, or the key, "#" and the thread's id.
    QString id() const;
    bool isSelf() const { return key == QLatin1String("self"); }
    bool isHere() const { return key == QLatin1String("here"); }
    bool isCircle() const { return key.startsWith(QLatin1String("circle:")); }
    bool isGroup() const { return userId < 1 && !isSelf() && !isHere() && !isCircle(); }
};

// One of the member's circles as the picker offers it.
struct PickableCircle {
    qint64 circleId = 0;
    QString name;
    QList<qint64> members;  // in the circle's order
};

struct PickableChatsOptions {
    PickableChatsOptions() {}
    bool groups = true;
    QSet<qint64> leave{};     // people neither offered nor counted for a circle
    QSet<QString> leaveOut{}; // ids of chats and threads not offered
    bool threads = false;
    bool yourself = false;
};

class ChatPicker {
public:
    // Hook slots filled at start-up. The friends list in its order; none offered while empty.
    struct Hooks {
        std::function<QList<VeltoFriend>()> friends;
        // The circles that hold any of these people, in the circles list's order; none while empty.
        std::function<std::vector<PickableCircle>(const QSet<qint64>& userIds)> circlesOf;
        // Writes a history event of that kind and text in each circle that holds any of the people.
        std::function<void(const QList<qint64>& userIds, const QString& kind, const QString& text)> logFor;
        VELTO_HOOK_FIELDS(friends, circlesOf, logFor)
    };
    static inline Hooks hooks;
};

std::vector<PickableChat> pickableChats(VeltoChat& chat, const PickableChatsOptions& options = {});

// Records in the member's circles that something went to some of their members; the picked
// Yourself entries, groups and threads count for nobody.
void logForCircles(const std::vector<PickableChat>& picked, const QString& kind, const QString& text);

}  // namespace velto
