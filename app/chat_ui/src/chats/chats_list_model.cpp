#include "chat_ui/src/chats/chats_list_model.h"

#include "chat_ui/src/chats/chats_row_words.h"

#include <QHash>

namespace velto {

ChatsListModel::ChatsListModel(QObject* parent) : SnapshotRows<ChatsRow>(parent) {}

void ChatsListModel::setList(ChatsList list, QList<ListedCircle> circles, QList<ListedFriend> friends) {
    std::vector<ChatsRow> next = std::move(list.rows);
    // Every row's words come from the chats and friends of the same rebuild, so all are read again.
    const SnapshotDiff diff = diffSnapshots(rows_, next, [](const ChatsRow& row) { return row.identity; },
                                            [](const ChatsRow&, const ChatsRow&) { return false; });
    if (diff.reset) {
        beginResetModel();
        list_ = std::move(list);
        circles_ = std::move(circles);
        friends_ = std::move(friends);
        rows_ = std::move(next);
        endResetModel();
    } else {
        // The rows take their places one step at a time and the view may read them in between, so
        // the rows that stay first point into the new chats and those that go point nowhere.
        QHash<QString, const ChatsRow*> staying;
        staying.reserve(qsizetype(next.size()));
        for (const ChatsRow& row : next) staying.insert(row.identity, &row);
        for (ChatsRow& row : rows_) {
            if (const ChatsRow* found = staying.value(row.identity)) row = *found;
            else row.conversation = row.circle = row.friendIndex = -1;
        }
        list_ = std::move(list);
        circles_ = std::move(circles);
        friends_ = std::move(friends);
        for (const SnapshotStep& step : diff.steps) applyStep(step, next);
        rows_ = std::move(next);
    }
    if (!rows_.empty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

const Conversation* ChatsListModel::conversationOf(const ChatsRow& row) const {
    if (row.conversation < 0 || row.conversation >= list_.conversations.size()) return nullptr;
    return &list_.conversations[row.conversation];
}

const ListedCircle* ChatsListModel::circleOf(const ChatsRow& row) const {
    if (row.circle < 0 || row.circle >= circles_.size()) return nullptr;
    return &circles_[row.circle];
}

const ListedFriend* ChatsListModel::friendOf(const ChatsRow& row) const {
    if (row.friendIndex < 0 || row.friendIndex >= friends_.size()) return nullptr;
    return &friends_[row.friendIndex];
}

int ChatsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ChatsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) return {};
    const ChatsRowWords words = chatsRowWords(*this, rowAt(index.row()));
    QStringList marks;
    for (const ChatsRowMark& mark : words.marks) marks << mark.words;
    if (role == Qt::ToolTipRole) return marks.isEmpty() ? QVariant() : QVariant(marks.join(QStringLiteral(", ")));
    QStringList parts{words.title};
    // The pill after the name is read with it.
    if (!words.blocked.isEmpty()) parts << words.blocked;
    parts << marks;
    if (!words.subtitle.isEmpty()) parts << words.subtitle;
    if (words.unseen > 0) parts << QString::number(words.unseen) + QStringLiteral(" unseen");
    return parts.join(QStringLiteral(", "));
}

}  // namespace velto
