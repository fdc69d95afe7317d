#include "chat_ui/src/chats/chats_list_model.h"

#include "chat_ui/src/chats/chats_row_words.h"

namespace velto {

ChatsListModel::ChatsListModel(QObject* parent) : QAbstractListModel(parent) {}

void ChatsListModel::setList(ChatsList list, QList<ListedCircle> circles, QList<ListedFriend> friends) {
    const auto same = [&] {
        if (list.rows.size() != list_.rows.size()) return false;
        for (size_t i = 0; i < list.rows.size(); ++i)
            if (list.rows[i].identity != list_.rows[i].identity) return false;
        return true;
    }();
    const std::optional<std::pair<int, int>> moved = same ? std::nullopt : singleMove(list.rows);
    if (moved) {
        const auto [from, to] = *moved;
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    } else if (!same) {
        beginResetModel();
    }
    list_ = std::move(list);
    circles_ = std::move(circles);
    friends_ = std::move(friends);
    if (moved) endMoveRows();
    else if (!same) endResetModel();
    if (!list_.rows.empty()) emit dataChanged(index(0), index(int(list_.rows.size()) - 1));
}

std::optional<std::pair<int, int>> ChatsListModel::singleMove(const std::vector<ChatsRow>& next) const {
    const std::vector<ChatsRow>& now = list_.rows;
    if (next.size() != now.size() || now.empty()) return std::nullopt;
    const int n = int(now.size());
    int first = 0;
    while (first < n && now[size_t(first)].identity == next[size_t(first)].identity) ++first;
    int last = n - 1;
    while (last > first && now[size_t(last)].identity == next[size_t(last)].identity) --last;
    // Moved up: the row at `last` went to `first`, the rows between shifted down by one.
    bool up = now[size_t(last)].identity == next[size_t(first)].identity;
    for (int i = first; up && i < last; ++i) up = now[size_t(i)].identity == next[size_t(i + 1)].identity;
    if (up) return std::pair{last, first};
    bool down = now[size_t(first)].identity == next[size_t(last)].identity;
    for (int i = first + 1; down && i <= last; ++i) down = now[size_t(i)].identity == next[size_t(i - 1)].identity;
    if (down) return std::pair{first, last};
    return std::nullopt;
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

int ChatsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(list_.rows.size()); }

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
