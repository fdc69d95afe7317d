#pragma once
// The chats list as a model over the rows that buildChatsList gives: the view paints only the
// rows in sight, and a rebuild is told to the view as the rows it removes, moves and inserts (a
// line arrived in one chat moves that row), so the view keeps its place, focus and selection.
#include "chat_services/src/chats/chats_order.h"
#include "toolkit/src/snapshot_model.h"

#include <functional>
#include <optional>

namespace velto {

class ChatsListModel : public SnapshotRows<ChatsRow> {
    Q_OBJECT
public:
    explicit ChatsListModel(QObject* parent = nullptr);

    void setList(ChatsList list, QList<ListedCircle> circles, QList<ListedFriend> friends);
    // Takes the engine's new list of chats when it differs from the one shown only in one chat
    // without threads of its own, changed in its place or moved (a line arrived, or the newest
    // went): that chat's row is updated and moved among the others, which are kept as they are.
    // Only for a list shown without a search or the unread filter. Answers how many more lines
    // the chat has unseen; nothing, with nothing changed, when the change is any other.
    std::optional<int> takeOneChange(const QList<Conversation>& listed, const std::function<bool(const QString& key)>& pinned);
    const ChatsRow& rowAt(int row) const { return rows_[size_t(row)]; }
    // Changes whenever the rows' heights may have changed where they stand: with every new list,
    // and when a row moves past rows of another height.
    quint64 heightsMade() const { return heightsMade_; }
    const Conversation* conversationOf(const ChatsRow& row) const;
    const ListedCircle* circleOf(const ChatsRow& row) const;
    const ListedFriend* friendOf(const ChatsRow& row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The accessible text of a row: its title and its one-line words.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // The shown chats made the engine's `listed`, which differs from them by the one chat at
    // `from` now at `to`.
    void takeMove(const QList<Conversation>& listed, qsizetype from, qsizetype to);
    // Where the moved chat's row at `at` goes among the rows of the chats and circles not pinned;
    // none when the circles around it would be slotted otherwise.
    std::optional<qsizetype> placeAmongOthers(const QList<Conversation>& listed, qsizetype from, qsizetype to, qsizetype at,
                                              const std::function<bool(const QString& key)>& pinned) const;
    // Moves the row at `at` to stand in front of `place` as the chats move; gives where it stands.
    qsizetype moveRow(const QList<Conversation>& listed, qsizetype from, qsizetype to, qsizetype at, qsizetype place);

    // The chats, circles and friends the rows point into; its own rows are those of the view.
    ChatsList list_;
    QList<ListedCircle> circles_;
    QList<ListedFriend> friends_;
    quint64 heightsMade_ = 0;
};

}  // namespace velto
