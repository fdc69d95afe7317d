#pragma once
// The chats list as a model over the rows that buildChatsList gives: the view paints only the
// rows in sight, and a rebuild that only moved one row (a line arrived in that chat) moves it
// instead of resetting the list.
#include "chat_services/src/chats/chats_order.h"

#include <QAbstractListModel>

namespace velto {

class ChatsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ChatsListModel(QObject* parent = nullptr);

    void setList(ChatsList list, QList<ListedCircle> circles, QList<ListedFriend> friends);
    const ChatsList& list() const { return list_; }
    const ChatsRow& rowAt(int row) const { return list_.rows[size_t(row)]; }
    const Conversation* conversationOf(const ChatsRow& row) const;
    const ListedCircle* circleOf(const ChatsRow& row) const;
    const ListedFriend* friendOf(const ChatsRow& row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The accessible text of a row: its title and its one-line words.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // The one row that left its place when the rest kept their order, or none.
    std::optional<std::pair<int, int>> singleMove(const std::vector<ChatsRow>& next) const;

    ChatsList list_;
    QList<ListedCircle> circles_;
    QList<ListedFriend> friends_;
};

}  // namespace velto
