#include "chat_ui/src/chats/chats_list_model.h"

#include "chat_simple/src/engine/chats_order.h"
#include "chat_ui/src/chats/chats_row_delegate.h"
#include "chat_ui/src/chats/chats_row_words.h"
#include "zavevid/src/ui/listed_pictures.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace velto {

ChatsListModel::ChatsListModel(QObject* parent) : SnapshotRows<ChatsRow>(parent) {}

namespace {

// The rows a member's picture leads: a friend's chat, the Yourself row and a friend without a chat.
bool showsMemberPicture(ChatsRowKind kind, const ChatsRowWords& words) {
    const bool member = (kind == ChatsRowKind::chat && !words.group) || kind == ChatsRowKind::yourself ||
                        kind == ChatsRowKind::friendRow;
    return member && words.userId > 0;
}

// The one row of `before` that moved to give `after`, when the two lists differ only so; found
// by comparing identities in order, which for a line arriving in one chat is the common case.
std::optional<SnapshotStep> oneMove(const std::vector<ChatsRow>& before, const std::vector<ChatsRow>& after) {
    const size_t n = before.size();
    if (after.size() != n) return std::nullopt;
    size_t first = 0;
    while (first < n && before[first].identity == after[first].identity) ++first;
    if (first == n) return std::nullopt;
    size_t last = n;
    while (last > first && before[last - 1].identity == after[last - 1].identity) --last;
    if (last - first < 2) return std::nullopt;
    const auto same = [](auto from, auto to, auto other) {
        for (; from != to; ++from, ++other)
            if (from->identity != other->identity) return false;
        return true;
    };
    const auto b = before.begin();
    const auto a = after.begin();
    const auto f = qsizetype(first);
    const auto l = qsizetype(last);
    // Up: the row at last - 1 goes in front of the row at first.
    if (before[last - 1].identity == after[first].identity && same(b + f, b + l - 1, a + f + 1))
        return SnapshotStep{SnapshotStep::Kind::Move, l - 1, 1, f};
    // Down: the row at first goes behind the row at last - 1.
    if (before[first].identity == after[last - 1].identity && same(b + f + 1, b + l, a + f))
        return SnapshotStep{SnapshotStep::Kind::Move, f, 1, l};
    return std::nullopt;
}

}  // namespace

void ChatsListModel::setList(ChatsList list, QList<ListedCircle> circles, QList<ListedFriend> friends) {
    ++heightsMade_;
    std::vector<ChatsRow> next = std::move(list.rows);
    const auto takeSources = [&] {
        list_ = std::move(list);
        circles_ = std::move(circles);
        friends_ = std::move(friends);
    };
    const auto sameOrder = [&] {
        if (rows_.size() != next.size()) return false;
        for (size_t i = 0; i < next.size(); ++i)
            if (rows_[i].identity != next[i].identity) return false;
        return true;
    };
    if (sameOrder()) {
        takeSources();
        rows_ = std::move(next);
    } else if (const std::optional<SnapshotStep> move = oneMove(rows_, next)) {
        // The rows point into the new chats already, in the old order, while the view hears of the move.
        rows_ = next;
        const auto from = rows_.begin() + std::min(move->row, move->to);
        const auto to = rows_.begin() + std::max(move->row + 1, move->to);
        if (move->to < move->row) std::rotate(from, from + 1, to);
        else std::rotate(from, to - 1, to);
        takeSources();
        applyStep(*move, next);
        rows_ = std::move(next);
    } else {
        // Every row's words come from the chats and friends of the same rebuild, so all are read again.
        const SnapshotDiff diff = diffSnapshots(rows_, next, [](const ChatsRow& row) { return row.identity; },
                                                [](const ChatsRow&, const ChatsRow&) { return false; });
        if (diff.reset) {
            beginResetModel();
            takeSources();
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
            takeSources();
            for (const SnapshotStep& step : diff.steps) applyStep(step, next);
            rows_ = std::move(next);
        }
    }
    if (!rows_.empty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

namespace {

bool chatRow(const ChatsRow& row) {
    return row.kind == ChatsRowKind::chat || row.kind == ChatsRowKind::yourself || row.kind == ChatsRowKind::threadsLink ||
           row.kind == ChatsRowKind::thread;
}

struct ChatMove {
    qsizetype from;
    qsizetype to;
};

// The one chat of `shown` that changed in its place or moved to give `listed`, when the two
// differ only so.
std::optional<ChatMove> oneChatMoved(const QList<Conversation>& shown, const QList<Conversation>& listed) {
    const qsizetype n = shown.size();
    // A changed chat is a new object; the others are the same objects, shared with the engine.
    const auto same = [&](qsizetype before, qsizetype after) { return &shown[before].fields() == &listed[after].fields(); };
    qsizetype first = 0;
    while (first < n && same(first, first)) ++first;
    if (first == n) return std::nullopt;
    qsizetype last = n - 1;
    while (last > first && same(last, last)) --last;
    const auto shifted = [&](qsizetype from, qsizetype to, qsizetype by) {
        for (qsizetype i = from; i < to; ++i)
            if (!same(i, i + by)) return false;
        return true;
    };
    if (first == last) {
        if (shown[first].key() != listed[first].key()) return std::nullopt;
        return ChatMove{first, first};
    }
    if (listed[first].key() == shown[last].key() && shifted(first, last, 1)) return ChatMove{last, first};  // moved up
    if (shown[first].key() == listed[last].key() && shifted(first + 1, last + 1, -1)) return ChatMove{first, last};  // down
    return std::nullopt;
}

// The rows follow the chats, but for the pins on top and the circles slotted in: a chat's row is
// looked for from the pins for a pinned chat, else from its place among the chats outwards.
template <typename IsIt>
qsizetype rowOf(const std::vector<ChatsRow>& rows, qsizetype conversation, bool fromTop, IsIt&& isIt) {
    const qsizetype count = qsizetype(rows.size());
    const qsizetype guess = fromTop ? 0 : std::min(conversation, count - 1);
    for (qsizetype d = 0; guess - d >= 0 || guess + d < count; ++d) {
        if (guess + d < count && isIt(rows[size_t(guess + d)])) return guess + d;
        if (d > 0 && guess - d >= 0 && isIt(rows[size_t(guess - d)])) return guess - d;
    }
    return -1;
}

}  // namespace

std::optional<int> ChatsListModel::takeOneChange(const QList<Conversation>& listed,
                                                 const std::function<bool(const QString& key)>& pinned) {
    const QList<Conversation>& shown = std::as_const(list_.conversations);
    const qsizetype n = shown.size();
    if (n == 0 || listed.size() != n || rows_.empty()) return std::nullopt;
    const std::optional<ChatMove> move = oneChatMoved(shown, listed);
    if (!move) return std::nullopt;
    const qsizetype from = move->from;
    const qsizetype to = move->to;
    const Conversation before = shown[from];  // a copy: the shown chats are replaced below
    const Conversation& after = listed[to];
    // Yourself leads only while it is first, and a chat's threads hang under its row. The same
    // chats stand in the list, so the same friends have a chat and go without a row of their own.
    if (after.isSelf() || shown.first().isSelf() != listed.first().isSelf()) return std::nullopt;
    if (before.userId() != after.userId() || before.groupId() != after.groupId()) return std::nullopt;
    if (!before.madeThreads().isEmpty() || !after.madeThreads().isEmpty()) return std::nullopt;

    const qsizetype count = qsizetype(rows_.size());
    const qsizetype at =
        rowOf(rows_, from, pinned(before.key()), [&](const ChatsRow& row) { return row.conversation == from && chatRow(row); });
    // Its one row: a chat without threads of its own has no rows hanging under it.
    if (at < 0 || rows_[size_t(at)].kind != ChatsRowKind::chat) return std::nullopt;
    if (at + 1 < count && rows_[size_t(at + 1)].conversation == from && chatRow(rows_[size_t(at + 1)])) return std::nullopt;

    // Pinned chats keep their places.
    qsizetype place = at;
    if (!pinned(after.key())) {
        const std::optional<qsizetype> among = placeAmongOthers(listed, from, to, at, pinned);
        if (!among) return std::nullopt;
        place = *among;
    }
    const qsizetype now = moveRow(listed, from, to, at, place);
    emit dataChanged(index(int(now)), index(int(now)));
    return after.unseen() - before.unseen();
}

std::optional<qsizetype> ChatsListModel::placeAmongOthers(const QList<Conversation>& listed, qsizetype from, qsizetype to,
                                                          qsizetype at,
                                                          const std::function<bool(const QString& key)>& pinned) const {
    const QList<Conversation>& shown = std::as_const(list_.conversations);
    const qsizetype n = shown.size();
    const auto unpinned = [&](const QList<Conversation>& chats, qsizetype i) {
        return !(i == 0 && chats[i].isSelf()) && !pinned(chats[i].key());
    };
    // The circles between the old neighbours were slotted by the later one only while the chat
    // was no older than it.
    qsizetype oldNext = from + 1;
    while (oldNext < n && !unpinned(shown, oldNext)) ++oldNext;
    if (oldNext < n && shown[from].latestAt() < shown[oldNext].latestAt()) return std::nullopt;
    qsizetype next = to + 1;
    while (next < n && !unpinned(listed, next)) ++next;
    // The row it goes in front of: the row of the chat now after it, else the end of the chats
    // and circles; then in front of the circles before that are older than it.
    qsizetype front = qsizetype(rows_.size());
    if (next < n) {
        const qsizetype nextShown = from > to && next <= from ? next - 1 : next;
        front = rowOf(rows_, nextShown, false, [&](const ChatsRow& row) {
            return (row.kind == ChatsRowKind::chat || row.kind == ChatsRowKind::yourself) && row.conversation == nextShown;
        });
        if (front < 0) return std::nullopt;
    } else {
        while (front > 0 && (rows_[size_t(front - 1)].kind == ChatsRowKind::friendRow ||
                             rows_[size_t(front - 1)].kind == ChatsRowKind::startHeading))
            --front;
    }
    const Timestamp newest = listed[to].latestAt();
    for (qsizetype k = front - 1; k >= 0; --k) {
        if (k == at) continue;
        if (rows_[size_t(k)].kind != ChatsRowKind::circle) break;
        const ListedCircle* circle = circleOf(rows_[size_t(k)]);
        if (!circle || !(circle->lastAt < newest)) break;
        front = k;
    }
    return front;
}

qsizetype ChatsListModel::moveRow(const QList<Conversation>& listed, qsizetype from, qsizetype to, qsizetype at,
                                  qsizetype place) {
    // The view hears of the move while the rows still point into the chats shown.
    const bool moves = place != at && place != at + 1;
    if (moves) beginMoveRows({}, int(at), int(at), {}, int(place));
    takeMove(listed, from, to);
    for (ChatsRow& row : rows_) {
        if (!chatRow(row) || row.conversation < 0) continue;
        if (row.conversation == from) row.conversation = int(to);
        else if (from > to && row.conversation >= to && row.conversation < from) ++row.conversation;
        else if (from < to && row.conversation > from && row.conversation <= to) --row.conversation;
    }
    if (!moves) return at;
    // One move per row it passes, not the swaps of a rotation.
    const auto rows = rows_.begin();
    ChatsRow moving = std::move(rows_[size_t(at)]);
    const qsizetype now = place > at ? place - 1 : place;
    const int height = ChatsRowDelegate::heightOf(moving.kind);
    const auto passed = [&](qsizetype first, qsizetype last) {
        for (qsizetype i = first; i <= last; ++i)
            if (ChatsRowDelegate::heightOf(rows_[size_t(i)].kind) != height) return true;
        return false;
    };
    if (now > at ? passed(at + 1, now) : passed(now, at - 1)) ++heightsMade_;
    if (now > at) std::move(rows + at + 1, rows + now + 1, rows + at);
    else std::move_backward(rows + now, rows + at, rows + at + 1);
    rows_[size_t(now)] = std::move(moving);
    endMoveRows();
    return now;
}

void ChatsListModel::takeMove(const QList<Conversation>& listed, qsizetype from, qsizetype to) {
    // The engine's list is not kept: while nobody holds the engine's own, it makes its next move
    // in place too. The shown chats take the same move.
    QList<Conversation>& shown = list_.conversations;
    if (shown.isDetached()) ChatsOrder::moveIn(shown, from, to, listed[to]);
    else shown = listed;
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
    // And what the member's picture shows: their presence and shared battery.
    if (role == Qt::AccessibleTextRole && showsMemberPicture(rowAt(index.row()).kind, words))
        if (const QString status = ListedPictures::instance().statusWords(words.userId); !status.isEmpty()) parts << status;
    parts << marks;
    if (!words.subtitle.isEmpty()) parts << words.subtitle;
    if (words.unseen > 0) parts << QString::number(words.unseen) + QStringLiteral(" unseen");
    return parts.join(QStringLiteral(", "));
}

}  // namespace velto
