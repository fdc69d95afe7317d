#include "chat_ui/src/lines/chat_line_model.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/received_bounds.h"
#include "chat_ui/src/lines/bubble_words.h"
#include "toolkit_core/src/clock.h"
#include "words/src/velto_when.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace velto {

using namespace line_reach;

QString rowAccessibleText(const RowEntry& row, const Conversation* conversation, const QString& author,
                          const std::vector<ChatLine>& album) {
    switch (row.kind) {
    case RowEntry::Kind::day: return velto_when::chatDay(Timestamp::fromDateTime(row.day.startOfDay()));
    case RowEntry::Kind::earlier: return QStringLiteral("Load earlier messages");
    case RowEntry::Kind::line: break;
    }
    const ChatLine& line = *row.line;
    QString words = received_bounds::bounded(line.text.isEmpty() ? VeltoChat::wordsFor(line) : line.text, received_bounds::textLimit);
    // A voice note reads as its bubble shows it: its title and length, then its words once written.
    if (line.audio && line.text.isEmpty()) words = bubble_words::voiceLabel(*line.audio);
    if (line.audio && !line.extras().transcript.trimmed().isEmpty()) words += QStringLiteral(", ") + line.extras().transcript.trimmed();
    const bool sealed = line.hidden && !line.fromMe && !line.extras().revealedAt;
    if (sealed) words = QStringLiteral("Guarantee read. Tap to read.");
    // An album's row stands for every file in it, so it reads each of them, not just the first.
    if (album.size() > 1 && !sealed) {
        QStringList items;
        for (const ChatLine& member : album) {
            QString item = member.attachment ? member.attachment->label() : VeltoChat::wordsFor(member);
            if (member.attachment && !member.text.isEmpty()) item += QStringLiteral(" · ") + member.text;
            items << item;
        }
        words = QStringLiteral("Album of %1: ").arg(album.size()) + items.join(QStringLiteral(", "));
    }
    const QString who = line.fromMe ? QStringLiteral("You") : (author.isEmpty() && conversation ? conversation->name() : author);
    QString spoken = who + QStringLiteral(": ") + words + QStringLiteral(", ") + velto_when::chatWhen(line.at);
    // The flame mark of a self-destructing line, as its bubble shows it.
    if (const std::optional<Timestamp>& expiresAt = line.extras().expiresAt)
        spoken += QStringLiteral(", Self-destructs ") + bubble_words::selfDestructLeft(*expiresAt, Clock::nowUtc());
    const QString state = lineStateWords(line);
    if (!state.isEmpty()) spoken += QStringLiteral(", ") + state;
    return spoken;
}

QString lineStateWords(const ChatLine& line) {
    if (!line.fromMe) return {};
    switch (line.status) {
    case ChatStatus::failed: return bubble_words::notSent(line.extras().heldDetail);
    case ChatStatus::scheduled: return bubble_words::delayedNote(line);
    case ChatStatus::sending: return QStringLiteral("Sending");
    default: break;
    }
    const int ticks = bubble_words::tickCount(line);
    return ticks > 0 ? bubble_words::tickWords(ticks) : QString();
}

namespace {

// The fields of a chat that its rows are arranged and drawn from, besides its lines.
bool sameRowFields(const ConversationFields& a, const ConversationFields& b) {
    return a.key == b.key && a.name == b.name && a.userId == b.userId && a.historyDone == b.historyDone &&
           a.groupId == b.groupId && a.groupStatus == b.groupStatus && a.memberCount == b.memberCount &&
           a.memberNames == b.memberNames && a.threads == b.threads;
}

}  // namespace

ChatLineModel::ChatLineModel(VeltoChat& chat, QString key, LineListState& state, LineViewPlace* view, QObject* parent)
    : QObject(parent),
      chat_(chat),
      view_(view),
      key_(std::move(key)),
      state_(state),
      index_(shown_, *this),
      rows_(*this, inputs_.sentIds),
      gaps_(search_, rows_, *this, [this] { changedRows(); }) {}

QString ChatLineModel::rowText(const LineRowItem& item) const {
    // In a friend chat every line of theirs is the friend's, named as the chats list names them.
    QString author;
    if (item.entry.line && shown_) {
        const bool severalWriters = shown_->groupId() >= 1 || shown_->isSelf();
        author = severalWriters ? chat_.authorOf(*shown_, *item.entry.line) : chat_.nameOf(*shown_);
    }
    const std::vector<ChatLine> album =
        item.albumSize > 1 && item.entry.line ? rows_.albums.albums.value(item.entry.line->id) : std::vector<ChatLine>{};
    return rowAccessibleText(item.entry, conversation(), author, album);
}

ChatLineModel::Inputs ChatLineModel::inputsNow() const {
    return {state_.searching, state_.threadId, state_.searchView, searchTerms(state_.searching, state_.searchText),
            state_.holds ? state_.holds->sentLines() : QSet<QString>()};
}

void ChatLineModel::refresh() {
    const ChatLines before = shown_ ? shown_->lines() : ChatLines();
    const Conversation* current = chat_.conversation(key_);
    if (!current) {
        const std::optional<Conversation> old = std::move(shown_);
        shown_.reset();
        rows_.albums = {};
        gaps_.clear();
        index_.reindex();
        index_.clearPlaces();
        rows_.rows.setRows({});
        changedRows();
        return;
    }
    // The new rows point into this copy, which shares the engine's line blocks.
    Conversation next = *current;
    const Timestamp now = Clock::nowUtc();
    const Inputs inputs = inputsNow();
    terms_ = inputs.terms;
    if (const auto from = changedFrom(next, inputs, now)) {
        rearrangeFrom(*from, std::move(next), now);
    } else {
        const bool searchMoved = inputs.searching != inputs_.searching || inputs.threadId != inputs_.threadId ||
                                 inputs.view != inputs_.view || inputs.terms != inputs_.terms;
        const bool afresh = shown_ && searchMoved && view_ && view_->followsNewest();
        inputs_ = inputs;
        arrangeAll(std::move(next), now, afresh);
    }
    index_.followPlaces(before);
    changedRows();
}

std::optional<qsizetype> ChatLineModel::changedFrom(const Conversation& next, const Inputs& inputs, Timestamp now) const {
    if (!shown_ || rows_.rows.items().empty() || !(inputs == inputs_) || !sameRowFields(shown_->fields(), next.fields())) {
        return std::nullopt;
    }
    // A search that shows lines around its matches, or a self-destructing line that went,
    // changes rows anywhere.
    if (!inputs.terms.isEmpty() && inputs.view == SearchView::context) return std::nullopt;
    if (nextExpiry_ && !(now < *nextExpiry_)) return std::nullopt;
    const ChatLines& before = shown_->lines();
    const ChatLines& after = next.lines();
    // The first line that is not the very same stored line in both: lines the engine did not
    // touch stay in the blocks both copies share.
    const qsizetype changed = before.sharedPrefix(after);
    // Back to a shown line with a row of its own and no file, which ends any album run.
    qsizetype start = changed;
    while (start > 0) {
        const ChatLine& line = after[start - 1];
        if (!line.attachment && shownNow(next, line, start - 1, now) && hasOwnRow(line, rows_.albums, {})) break;
        if (changed - start >= longestLookBack) return std::nullopt;
        --start;
    }
    // A file added to an album elsewhere in the chat changes that album's row.
    for (qsizetype i = start; i < before.size(); ++i) {
        if (before[i].extras().addTo != 0) return std::nullopt;
        const auto album = rows_.albums.albums.find(before[i].id);
        if (album == rows_.albums.albums.end()) continue;
        for (const ChatLine& member : *album) {
            if (member.extras().addTo != 0) return std::nullopt;
        }
    }
    for (qsizetype i = start; i < after.size(); ++i) {
        if (after[i].extras().addTo != 0) return std::nullopt;
    }
    return start;
}

bool ChatLineModel::shownNow(const Conversation& conversation, const ChatLine& line, qsizetype position, Timestamp now) const {
    if (!shownBeforeSearch(conversation, line, now, inputs_.threadId)) return false;
    return inputs_.terms.isEmpty() || inputs_.view != SearchView::only || searchTexts_.matches(line, position, inputs_.terms);
}

void ChatLineModel::rearrangeFrom(qsizetype start, Conversation next, Timestamp now) {
    // Rows still missing in the changed stretch are arranged first.
    gaps_.arrangeFrom(start);
    const ChatLines& after = next.lines();
    if (!inputs_.terms.isEmpty()) searchTexts_.expect(after.size());
    VisibleLines stretch;
    for (qsizetype i = start; i < after.size(); ++i) {
        const ChatLine& line = after[i];
        const std::optional<Timestamp>& expiresAt = line.extras().expiresAt;
        if (expiresAt && now < *expiresAt && (!nextExpiry_ || *expiresAt < *nextExpiry_)) nextExpiry_ = expiresAt;
        if (!shownNow(next, line, i, now)) continue;
        stretch.lines.push_back(&line);
        stretch.positions.push_back(i);
    }
    qsizetype replaced = 0;
    std::vector<QString> goneHeads;
    for (const LineRowItem& item : rows_.rows.items()) {
        if (item.entry.position < start) break;
        if (item.entry.line && rows_.albums.albums.contains(item.entry.line->id)) goneHeads.push_back(item.entry.line->id);
        ++replaced;
    }
    rows_.takeAlbums(albumsOf(stretch.lines), goneHeads);
    const ChatLine* before = start > 0 ? &after[start - 1] : nullptr;
    std::vector<LineRowItem> front = rows_.rowsOf(stretch.lines, before, stretch.positions);
    // The old copy stays until its rows have been compared with the new ones.
    const std::optional<Conversation> old = std::move(shown_);
    shown_.emplace(std::move(next));
    rows_.rows.setFront(replaced, std::move(front));
}

void ChatLineModel::arrangeAll(Conversation next, Timestamp now, bool afresh) {
    search_.useCandidates(next, now, inputs_.threadId);
    search_.start(inputs_.terms, inputs_.view);
    const VisibleLines& candidates = search_.candidates();
    nextExpiry_ = candidates.nextExpiry;
    // A stretch starts after a line without a file, which ends any run of pictures, so its
    // albums are its own unless a file is added to an album elsewhere: then they are those of
    // every visible line, which are all read first.
    gaps_.restart(showsEarlierRow(next, inputs_.searching, inputs_.threadId), !candidates.addsToAlbums);
    Unarranged visible;
    visible.pendingTo = qsizetype(candidates.lines.size());
    if (!gaps_.albumsByStretch()) {
        search_.readAll(visible);
        rows_.albums = albumsOf(visible.older.lines);
    }
    // An opening chat (or a new search over the newest rows) arranges its newest lines only.
    // Otherwise, unless the view reads far up, the lines from the view's place up are read, and
    // a stretch under it, and their rows compared with those shown so the view keeps its place;
    // the rows under them go, and come in again as the view nears them.
    const bool opening = rows_.rows.items().empty() || afresh;
    Budget budget{keyBudget};
    if (!opening && arrangeAroundPlace(visible, next, budget)) return;
    if (opening) {
        search_.readNewerEnd(visible, openingLines + 1, budget);
    } else {
        Budget unlimited = Budget::unlimited();
        search_.readNewerEnd(visible, everyLine, unlimited, placeFloor());
        // Where a stretch may start under them, if it is near.
        if (!visible.newer.lines.empty()) search_.readNewerEnd(visible, 1, budget);
    }
    const Taken newest = takeNewest(visible, opening ? openingLines : everyLine);
    if (gaps_.albumsByStretch()) rows_.albums = albumsOf(newest.lines);
    std::vector<LineRowItem> items = rows_.rowsOf(newest.lines, newest.before, newest.positions);
    if (visible.empty() && gaps_.earlierRow()) items.push_back(earlierRowItem());
    gaps_.setOlder(std::move(visible));
    // The view lays rows out while they are announced, so the new conversation is in place
    // first; the old rows stay valid while they are compared, as the old copy goes only after.
    const std::optional<Conversation> old = std::move(shown_);
    shown_.emplace(std::move(next));
    if (!old) index_.reindex();
    if (afresh) {
        rows_.rows.resetRows(std::move(items));
    } else if (!gaps_.hasOlder()) {
        rows_.rows.setRows(std::move(items));
    } else {
        const qsizetype unarranged = search_.newestOf(gaps_.older());
        const std::vector<LineRowItem>& shownRows = rows_.rows.items();
        const auto compared = std::partition_point(shownRows.begin(), shownRows.end(),
                                                   [&](const LineRowItem& item) { return item.entry.position > unarranged; });
        const int kept = int(compared - shownRows.begin());
        rows_.rows.dropFrom(kept);
        rows_.rows.setFront(kept, std::move(items));
    }
    gaps_.scheduleOlder();
}

namespace {

// The row of `items` (newest first) with that key at that place in the chat, or -1.
int rowWithKey(const std::vector<LineRowItem>& items, qsizetype position, const QString& key) {
    auto row = std::partition_point(items.begin(), items.end(), [&](const LineRowItem& item) { return item.entry.position > position; });
    for (; row != items.end() && row->entry.position == position; ++row) {
        if (row->entry.key() == key) return int(row - items.begin());
    }
    return -1;
}

// The newest candidate at or before the line at `at`, or -1.
qsizetype candidateAtOrBefore(const VisibleLines& candidates, qsizetype at) {
    return (std::upper_bound(candidates.positions.begin(), candidates.positions.end(), at) - candidates.positions.begin()) - 1;
}

// Where the view stands once `items` are arranged in place of the rows `shown`: on the row it
// stood on; when that row is gone, on the next older one still shown, at its bottom, as when rows
// go one by one. `at` is the place of the line it stood on, `oldestAround` that of the oldest
// line arranged around it.
ChatLineModel::Place placeOn(const std::vector<LineRowItem>& items, const std::vector<LineRowItem>& shown, const ChatLineModel::Place& was,
                             qsizetype at, qsizetype oldestAround) {
    ChatLineModel::Place now;
    for (int row = was.row; row < int(shown.size()) && now.row < 0; ++row) {
        const RowEntry& entry = shown[size_t(row)].entry;
        if (entry.position < oldestAround) break;
        now.row = rowWithKey(items, entry.position, entry.key());
        if (now.row >= 0 && row == was.row) now.offset = was.offset;
    }
    if (now.row < 0) {
        now.row = int(std::partition_point(items.begin(), items.end(), [&](const LineRowItem& item) { return item.entry.position > at; }) -
                      items.begin());
        now.row = std::max(0, std::min(now.row, int(items.size()) - 1));
    }
    if (was.current >= 0 && was.current < int(shown.size())) {
        const RowEntry& entry = shown[size_t(was.current)].entry;
        now.current = rowWithKey(items, entry.position, entry.key());
    }
    return now;
}

}  // namespace

qsizetype ChatLineModel::placeFloor() const {
    const VisibleLines& candidates = search_.candidates();
    const qsizetype size = qsizetype(candidates.lines.size());
    const Place was = view_ ? view_->place() : Place{};
    const std::vector<LineRowItem>& shownRows = rows_.rows.items();
    if (was.row < 0 || was.row >= int(shownRows.size())) return std::max<qsizetype>(0, size - openingLines);
    const qsizetype at = shownRows[size_t(was.row)].entry.position;
    return std::max<qsizetype>(0, candidateAtOrBefore(candidates, at) - olderStretch);
}

bool ChatLineModel::arrangeAroundPlace(Unarranged& visible, Conversation& next, Budget& budget) {
    // Only lines not read yet can be split around the place.
    if (!view_ || !visible.pending()) return false;
    const Place was = view_->place();
    const std::vector<LineRowItem>& shownRows = rows_.rows.items();
    if (was.row < 0 || was.row >= int(shownRows.size())) return false;
    const VisibleLines& candidates = search_.candidates();
    const qsizetype size = qsizetype(candidates.lines.size());
    const qsizetype at = shownRows[size_t(was.row)].entry.position;
    const qsizetype target = std::max<qsizetype>(0, candidateAtOrBefore(candidates, at));
    if (size - target <= farJump) return false;

    // The lines at and under the place become the older lines, those over it the gap, each read
    // outwards from the place; the newest rows are read from the newest line down.
    Unarranged under;
    under.pendingTo = target + 1;
    Unarranged over;
    over.pendingFrom = target + 1;
    over.pendingTo = size;
    Budget share{budget.left / 3};
    search_.readNewerEnd(under, olderStretch + 1, share);
    Taken around = takeNewest(under, olderStretch);
    if (around.lines.empty() && under.pending()) {
        // Nothing found under the place yet to start its rows on: they are arranged as if
        // nothing were under them, and the oldest again once the line under it is found.
        around.lines = std::exchange(under.newer.lines, {});
        around.positions = std::exchange(under.newer.positions, {});
    }
    over.before = around.lines.empty() ? around.before : around.lines.back();
    share.left += budget.left / 3;
    search_.readOlderEnd(over, olderStretch + 1, share);
    const Taken aroundOver = takeOldest(over, olderStretch);
    append(around, aroundOver);
    share.left += budget.left / 3;
    search_.readNewerEnd(over, openingLines + 1, share);
    const Taken newest = takeNewest(over, openingLines);
    const Taken& oldest = around.lines.empty() ? newest : around;
    Taken unsettled;
    if (under.pending() && !oldest.lines.empty() && !oldest.before) unsettled = upToStretchEnd(oldest);

    rows_.albums = albumsOf(newest.lines);
    rows_.takeAlbums(albumsOf(around.lines), {});
    std::vector<LineRowItem> items = rows_.rowsOf(newest.lines, newest.before, newest.positions);
    std::vector<LineRowItem> aroundRows = rows_.rowsOf(around.lines, around.before, around.positions);
    items.insert(items.end(), std::make_move_iterator(aroundRows.begin()), std::make_move_iterator(aroundRows.end()));
    if (under.empty() && gaps_.earlierRow()) items.push_back(earlierRowItem());
    gaps_.startAround(std::move(under), std::move(over), std::move(unsettled));
    visible = {};

    // The old rows are read before they go.
    const Place now = placeOn(items, shownRows, was, at, around.positions.empty() ? at : around.positions.front());
    const std::optional<Conversation> old = std::move(shown_);
    shown_.emplace(std::move(next));
    rows_.rows.resetRows(std::move(items));
    view_->keepPlace(now);
    gaps_.scheduleOlder();
    return true;
}

void ChatLineModel::changedRows() { emit arranged(); }

int ChatLineModel::rowOfLine(const QString& lineId) {
    std::optional<qsizetype> position = index_.positionOf(rows_.albums.shownIn(lineId));
    if (!position) return -1;
    if (gaps_.bringIn(*position)) {
        position = index_.positionOf(rows_.albums.shownIn(lineId));
        if (!position) return -1;
    }
    const QString shownIn = rows_.albums.shownIn(lineId);
    // Rows are in the order of their lines' places, newest first.
    const std::vector<LineRowItem>& items = rows_.rows.items();
    auto row = std::partition_point(items.begin(), items.end(), [&](const LineRowItem& item) { return item.entry.position > *position; });
    for (; row != items.end() && row->entry.position == *position; ++row) {
        if (row->entry.line && row->entry.line->id == shownIn) return int(row - items.begin());
    }
    return -1;
}

}  // namespace velto
