#pragma once
// The names of the chats list's pages in the route registry, the page of the conversation
// they open, and the hook slots through which the list reads the friends list and circles.
#include "chat_ui/src/chats_core/chats_order.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

namespace chatsPages {

inline const QString yourself = QStringLiteral("chats.yourself");
// Arguments: {"id": the thread id}.
inline const QString yourselfThread = QStringLiteral("chats.yourself_thread");
// The conversation page, registered by its own package. Arguments: {"key": the chat key,
// "thread": the thread id, empty for the main line}.
inline const QString conversation = QStringLiteral("chat.conversation");

// The Chat place (VeltoOne::pageName("chat")), the Yourself page and its thread page.
void registerPages();

// Opens the conversation page of that chat (and thread) over the page of `context`.
QCoro::Task<> openChat(QWidget* context, QString key, QString threadId = {});

}  // namespace chatsPages

// The friends list and circles that the chats list shows; empty until their subsystems fill them.
struct ChatsListSources {
    static inline std::function<QList<ListedFriend>()> friends;
    static inline std::function<bool()> friendsLoading;
    static inline std::function<QList<ListedCircle>()> circles;
};

}  // namespace velto
