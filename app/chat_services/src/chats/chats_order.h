#pragma once
// What the chats list shows, in order: the Yourself chat, the pinned chats, the other chats by
// their newest line with the circles slotted in by their last event, the made threads of each
// chat (unfolded by hand or by a search) and the friends without a chat. The page rebuilds this
// from the services on every change; it is a plain pass over them with no widgets.
#include "chat_simple/src/models/conversation.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

struct ListedCircle {
    qint64 id = 0;
    QString name;
    Timestamp lastAt;  // the last event's time, else the creation time, else the epoch
    int memberCount = 0;
    QString lastWords{};  // the words of the last event; empty when it has none
};

struct ListedFriend {
    qint64 userId = 0;
    QString label;
    std::optional<QString> subtitle{};
    bool mutual = true;
};

struct ChatsListInput {
    QList<Conversation> listed;        // the engine's listed chats, in its order
    QSet<qint64> friendsWithChats;     // the peers of friend chats that hold a line
    QStringList pins;                  // pinned chat keys in their stored order
    QList<ListedCircle> circles;
    QList<ListedFriend> friends;       // in the friends list's order
    bool friendsLoading = false;
    QSet<QString> openThreads;
    QString search;
    bool unreadOnly = false;
    std::function<QString(const Conversation&)> nameOf;
};

enum class ChatsRowKind { yourself, chat, threadsLink, thread, circle, startHeading, friendRow };

struct ChatsRow {
    ChatsRowKind kind = ChatsRowKind::chat;
    int conversation = -1;  // index into ChatsList::conversations for chat, yourself, threads link and thread rows
    QString threadId;
    int circle = -1;        // index into the input's circles
    int friendIndex = -1;   // index into the input's friends
    // Stays the same for the same entry across rebuilds, so the list moves rows instead of redrawing all.
    QString identity;
    bool open = false;  // a threads link whose threads are unfolded
};

enum class ChatsEmpty { none, noUnread, nothing, loadingFriends, noMatch };

struct ChatsList {
    QList<Conversation> conversations;
    std::vector<ChatsRow> rows;
    ChatsEmpty empty = ChatsEmpty::none;
    QString emptyText;  // the sentence of the empty state; empty for the no-friends view
};

// The query the list filters by: the search text trimmed and lower-cased.
QString chatsQuery(const QString& search);
ChatsList buildChatsList(const ChatsListInput& input);

}  // namespace velto

// Its members are all moved as bytes, so lists shift rows without running their moves.
Q_DECLARE_TYPEINFO(velto::ChatsRow, Q_RELOCATABLE_TYPE);
