#pragma once
// The names of the chats list's pages in the route registry, the page of the conversation
// they open, and the hook slots through which the list reads the friends list and circles.
#include "chat_services/src/chats/chats_order.h"
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QObject;
class QWidget;

namespace velto {

namespace chatsPages {

inline const QString yourself = QStringLiteral("chats.yourself");
// Arguments: {"id": the thread id}.
inline const QString yourselfThread = QStringLiteral("chats.yourself_thread");
// The group pages, registered by their own package. The new group page answers the new
// group's chat key; the group info page (arguments {"id": the group id}) may answer a person's
// chat key ("u" and the user id) to open instead.
inline const QString newGroup = QStringLiteral("chats.new_group");
inline const QString groupInfo = QStringLiteral("chats.group_info");
// The new group page making a circle (it answers "c" and the circle's id), and a circle's page
// (arguments {"id": the circle id}), which may answer a person's user id to open their chat.
inline const QString newCircle = QStringLiteral("chats.new_circle");
inline const QString circle = QStringLiteral("chats.circle");

// The Chat place (VeltoOne::pageName("chat")), the Yourself page and its thread page.
void registerPages();

}  // namespace chatsPages

// The person of a chats-list row, as their quick-actions button shows them.
struct RowPerson {
    qint64 userId = 0;
    QString name;
    int unseen = 0;  // the badge, shown while above 0
    int size = 40;   // the button's size in points
};

// The friends list and circles that the chats list shows; empty until their subsystems fill them.
struct ChatsListSources {
    struct Hooks {
        std::function<QList<ListedFriend>()> friends;
        std::function<bool()> friendsLoading;
        std::function<QList<ListedCircle>()> circles;
        // Loads the friends list; the page starts it when it opens.
        std::function<QCoro::Task<>()> loadFriends;
        // Calls `changed` on `receiver` whenever the friends list or any member's label changes.
        // While it and watchCircles are set, the list keeps the friends and the names it searches
        // until they call.
        std::function<void(QObject* receiver, std::function<void()> changed)> watchFriends;
        // Loads the circles, and calls `changed` on `receiver` whenever they or their names change.
        std::function<QCoro::Task<>()> loadCircles;
        std::function<void(QObject* receiver, std::function<void()> changed)> watchCircles;
        // The member's quick-actions button on a person's row: one button that opens the ways of
        // reaching them (chat, call, video and voice notes, their page); null when none is offered.
        std::function<QWidget*(const RowPerson& person, QWidget* parent)> quickActions;
        // Opens the member's own profile page, from the Yourself row's picture.
        std::function<QCoro::Task<>(QWidget* context)> openProfile;
        VELTO_HOOK_FIELDS(friends, friendsLoading, circles, loadFriends, watchFriends, loadCircles, watchCircles,
                          quickActions, openProfile)
    };
    static inline Hooks hooks;
};

}  // namespace velto
