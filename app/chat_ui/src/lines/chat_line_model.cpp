#include "chat_ui/src/lines/chat_line_model.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/received_bounds.h"
#include "chat_ui/src/lines/bubble_words.h"
#include "chat_ui/src/lines/line_search.h"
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

ChatLineModel::ChatLineModel(VeltoChat& chat, QString key, LineListState& state, QObject* parent)
    : QObject(parent),
      chat_(chat),
      key_(std::move(key)),
      state_(state),
      index_(shown_, *this),
      rows_([this](const LineRowItem& item) {
          // In a friend chat every line of theirs is the friend's, named as the chats list names them.
          QString author;
          if (item.entry.line && shown_) {
              const bool severalWriters = shown_->groupId() >= 1 || shown_->isSelf();
              author = severalWriters ? chat_.authorOf(*shown_, *item.entry.line) : chat_.nameOf(*shown_);
          }
          const std::vector<ChatLine> album =
              item.albumSize > 1 && item.entry.line ? rows_.albums.albums.value(item.entry.line->id) : std::vector<ChatLine>{};
          return rowAccessibleText(item.entry, conversation(), author, album);
      }, inputs_.sentIds) {
    rows_.rows.hasOlder = [this] { return hasOlder(); };
    rows_.rows.arrangeOlder = [this] { arrangeOlder(); };
}

ChatLineModel::Inputs ChatLineModel::inputsNow() const {
    return {state_.searching, state_.threadId, state_.searchView, searchTerms(state_.searching, state_.searchText),
            state_.sentLines ? state_.sentLines() : QSet<QString>()};
}

void ChatLineModel::refresh() {
    const ChatLines before = shown_ ? shown_->lines() : ChatLines();
    const Conversation* current = chat_.conversation(key_);
    if (!current) {
        const std::optional<Conversation> old = std::move(shown_);
        shown_.reset();
        rows_.albums = {};
        older_ = {};
        gaps_.clear();
        earlierRow_ = false;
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
        const bool afresh = shown_ && searchMoved && followsNewest && followsNewest();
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
    Budget unlimited = Budget::unlimited();
    while (!gaps_.empty() && search_.newestOf(gaps_.front()) >= start) {
        search_.readAll(gaps_.front());
        arrangeGap(0, everyLine, false, unlimited);
    }
    if (!older_.empty() && search_.newestOf(older_) >= start) arrangeAllOlder();
    // The rows from `start` are arranged again on the line before them.
    while (!unsettled_.positions.empty() && unsettled_.positions.back() >= start) {
        unsettled_.lines.pop_back();
        unsettled_.positions.pop_back();
    }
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
    earlierRow_ = showsEarlierRow(next, inputs_.searching, inputs_.threadId);
    older_ = {};
    gaps_.clear();
    unsettled_ = {};
    Unarranged visible;
    visible.pendingTo = qsizetype(candidates.lines.size());
    // A stretch starts after a line without a file, which ends any run of pictures, so its
    // albums are its own unless a file is added to an album elsewhere: then they are those of
    // every visible line, which are all read first.
    albumsByStretch_ = !candidates.addsToAlbums;
    if (!albumsByStretch_) {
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
    if (albumsByStretch_) rows_.albums = albumsOf(newest.lines);
    std::vector<LineRowItem> items = rows_.rowsOf(newest.lines, newest.before, newest.positions);
    if (visible.empty() && earlierRow_) items.push_back(LineRowItem{RowEntry{RowEntry::Kind::earlier, {}, true, nullptr}, 0});
    older_ = std::move(visible);
    // The view lays rows out while they are announced, so the new conversation is in place
    // first; the old rows stay valid while they are compared, as the old copy goes only after.
    const std::optional<Conversation> old = std::move(shown_);
    shown_.emplace(std::move(next));
    if (!old) index_.reindex();
    if (afresh) {
        rows_.rows.resetRows(std::move(items));
    } else if (older_.empty()) {
        rows_.rows.setRows(std::move(items));
    } else {
        const qsizetype unarranged = search_.newestOf(older_);
        const std::vector<LineRowItem>& shownRows = rows_.rows.items();
        const auto compared = std::partition_point(shownRows.begin(), shownRows.end(),
                                                   [&](const LineRowItem& item) { return item.entry.position > unarranged; });
        const int kept = int(compared - shownRows.begin());
        rows_.rows.dropFrom(kept);
        rows_.rows.setFront(kept, std::move(items));
    }
    scheduleOlder();
}

qsizetype ChatLineModel::placeFloor() const {
    const VisibleLines& candidates = search_.candidates();
    const qsizetype size = qsizetype(candidates.lines.size());
    const Place was = place ? place() : Place{};
    const std::vector<LineRowItem>& shownRows = rows_.rows.items();
    if (was.row < 0 || was.row >= int(shownRows.size())) return std::max<qsizetype>(0, size - openingLines);
    const qsizetype at = shownRows[size_t(was.row)].entry.position;
    const qsizetype target =
        (std::upper_bound(candidates.positions.begin(), candidates.positions.end(), at) - candidates.positions.begin()) - 1;
    return std::max<qsizetype>(0, target - olderStretch);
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

}  // namespace

bool ChatLineModel::looking() const {
    return search_.reading() &&
           (older_.pending() || std::any_of(gaps_.begin(), gaps_.end(), [](const Unarranged& gap) { return gap.pending(); }));
}

bool ChatLineModel::arrangeAroundPlace(Unarranged& visible, Conversation& next, Budget& budget) {
    // Only lines not read yet can be split around the place.
    if (!place || !keepPlace || !visible.pending()) return false;
    const Place was = place();
    const std::vector<LineRowItem>& shownRows = rows_.rows.items();
    if (was.row < 0 || was.row >= int(shownRows.size())) return false;
    const VisibleLines& candidates = search_.candidates();
    const qsizetype size = qsizetype(candidates.lines.size());
    // The newest candidate at or before the line at the view's place.
    const qsizetype at = shownRows[size_t(was.row)].entry.position;
    const qsizetype target = std::max<qsizetype>(
        0, (std::upper_bound(candidates.positions.begin(), candidates.positions.end(), at) - candidates.positions.begin()) - 1);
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
    around.lines.insert(around.lines.end(), aroundOver.lines.begin(), aroundOver.lines.end());
    around.positions.insert(around.positions.end(), aroundOver.positions.begin(), aroundOver.positions.end());
    share.left += budget.left / 3;
    search_.readNewerEnd(over, openingLines + 1, share);
    const Taken newest = takeNewest(over, openingLines);
    const Taken& oldest = around.lines.empty() ? newest : around;
    unsettled_ = {};
    if (under.pending() && !oldest.lines.empty() && !oldest.before) unsettled_ = upToStretchEnd(oldest);

    rows_.albums = albumsOf(newest.lines);
    rows_.takeAlbums(albumsOf(around.lines), {});
    std::vector<LineRowItem> items = rows_.rowsOf(newest.lines, newest.before, newest.positions);
    std::vector<LineRowItem> aroundRows = rows_.rowsOf(around.lines, around.before, around.positions);
    items.insert(items.end(), std::make_move_iterator(aroundRows.begin()), std::make_move_iterator(aroundRows.end()));
    if (under.empty() && earlierRow_) items.push_back(LineRowItem{RowEntry{RowEntry::Kind::earlier, {}, true, nullptr}, 0});
    older_ = std::move(under);
    if (!over.empty()) gaps_.push_back(std::move(over));
    visible = {};

    // The view stays on the row it stood on; when that row is gone, on the next older one still
    // shown, at its bottom, as when rows go one by one. The old rows are read before they go.
    Place now;
    const qsizetype oldestAround = around.positions.empty() ? at : around.positions.front();
    for (int row = was.row; row < int(shownRows.size()) && now.row < 0; ++row) {
        const RowEntry& entry = shownRows[size_t(row)].entry;
        if (entry.position < oldestAround) break;
        now.row = rowWithKey(items, entry.position, entry.key());
        if (now.row >= 0 && row == was.row) now.offset = was.offset;
    }
    if (now.row < 0) {
        now.row = int(std::partition_point(items.begin(), items.end(), [&](const LineRowItem& item) { return item.entry.position > at; }) -
                      items.begin());
        now.row = std::max(0, std::min(now.row, int(items.size()) - 1));
    }
    if (was.current >= 0 && was.current < int(shownRows.size())) {
        const RowEntry& entry = shownRows[size_t(was.current)].entry;
        now.current = rowWithKey(items, entry.position, entry.key());
    }
    const std::optional<Conversation> old = std::move(shown_);
    shown_.emplace(std::move(next));
    rows_.rows.resetRows(std::move(items));
    keepPlace(now);
    scheduleOlder();
    return true;
}

void ChatLineModel::arrangeOlder() {
    Budget budget{keyBudget};
    arrangeOlderLines(olderStretch, budget);
}

void ChatLineModel::arrangeAllOlder() {
    Budget unlimited = Budget::unlimited();
    while (!gaps_.empty()) {
        search_.readAll(gaps_.front());
        arrangeGap(0, everyLine, false, unlimited);
    }
    search_.readAll(older_);
    arrangeOlderLines(everyLine, unlimited);
}

int ChatLineModel::gapRow() const { return gaps_.empty() ? -1 : gapRowOf(gaps_.front()); }

int ChatLineModel::gapRowOf(const Unarranged& gap) const {
    // Rows are in the order of their lines' places, newest first, and the gap lies between.
    const qsizetype newest = search_.newestOf(gap);
    const std::vector<LineRowItem>& items = rows_.rows.items();
    return int(std::partition_point(items.begin(), items.end(), [&](const LineRowItem& item) { return item.entry.position > newest; }) -
               items.begin());
}

void ChatLineModel::arrangeNear(int row, int reach) {
    Budget budget{keyBudget};
    for (bool progress = true; progress && budget.left > 0;) {
        progress = false;
        for (size_t g = 0; g < gaps_.size() && !progress; ++g) {
            const int gap = gapRowOf(gaps_[g]);
            // Reading down from the rows of a jump, the gap's older end comes in under them, which
            // moves them up by as many rows; reading up to it, its newer end.
            const bool under = row >= gap && row - gap < reach;
            if (!under && !(row < gap && gap - row <= reach)) continue;
            const int before = rows_.rowCount();
            progress = arrangeGap(g, olderStretch, under, budget);
            if (under) row += rows_.rowCount() - before;
        }
    }
}

bool ChatLineModel::arrangeGap(size_t g, qsizetype most, bool olderEnd, Budget& budget) {
    if (g >= gaps_.size()) return false;
    Unarranged& gap = gaps_[g];
    const int row = gapRowOf(gap);
    const qint64 left = budget.left;
    if (olderEnd) {
        search_.readOlderEnd(gap, most + 1, budget);
    } else {
        search_.readNewerEnd(gap, most + 1, budget);
    }
    const Taken taken = olderEnd ? takeOldest(gap, most) : takeNewest(gap, most);
    if (gap.empty()) gaps_.erase(gaps_.begin() + qsizetype(g));
    if (taken.lines.empty()) return budget.left != left;
    if (albumsByStretch_) rows_.takeAlbums(albumsOf(taken.lines), {});
    rows_.rows.insertAt(row, rows_.rowsOf(taken.lines, taken.before, taken.positions));
    return true;
}

bool ChatLineModel::splitGap(size_t g, qsizetype position) {
    const VisibleLines& lines = gaps_[g].older;
    const qsizetype size = qsizetype(lines.lines.size());
    if (size <= farJump) return false;
    const auto found = std::lower_bound(lines.positions.begin(), lines.positions.end(), position);
    if (found == lines.positions.end() || *found != position) return false;
    const qsizetype target = found - lines.positions.begin();
    // As a first jump: a stretch on either side of the line, each end where a stretch may start
    // on its own.
    const qsizetype upTo = std::min(size, stretchStart(lines.lines, std::min(size, target + olderStretch), {}).value_or(size));
    if (upTo <= target) return false;
    const qsizetype from = stretchStart(lines.lines, std::max<qsizetype>(0, target - olderStretch), {}).value_or(0);
    const int row = gapRowOf(gaps_[g]);
    Unarranged older;
    older.older.lines.assign(lines.lines.begin(), lines.lines.begin() + from);
    older.older.positions.assign(lines.positions.begin(), lines.positions.begin() + from);
    older.before = gaps_[g].before;
    std::vector<const ChatLine*> stretch(lines.lines.begin() + from, lines.lines.begin() + upTo);
    std::vector<qsizetype> positions(lines.positions.begin() + from, lines.positions.begin() + upTo);
    const ChatLine* before = from > 0 ? lines.lines[size_t(from - 1)] : gaps_[g].before;
    // The gap keeps the lines newer than the stretch; the older ones follow it as a gap of their own.
    Unarranged& newer = gaps_[g];
    newer.older.lines.erase(newer.older.lines.begin(), newer.older.lines.begin() + upTo);
    newer.older.positions.erase(newer.older.positions.begin(), newer.older.positions.begin() + upTo);
    newer.before = stretch.back();
    size_t at = g;
    if (newer.empty()) {
        gaps_.erase(gaps_.begin() + qsizetype(g));
    } else {
        ++at;
    }
    if (!older.empty()) gaps_.insert(gaps_.begin() + qsizetype(at), std::move(older));
    if (albumsByStretch_) rows_.takeAlbums(albumsOf(stretch), {});
    rows_.rows.insertAt(row, rows_.rowsOf(stretch, before, positions));
    return true;
}

bool ChatLineModel::jumpFarBack(qsizetype position) {
    if (!unsettled_.lines.empty()) {
        // The oldest rows wait for the lines under them, which go into the gap: they are
        // arranged with the newest of those first.
        Budget unlimited = Budget::unlimited();
        arrangeOlderLines(1, unlimited);
    }
    const std::vector<qsizetype>& places = older_.older.positions;
    const auto found = std::lower_bound(places.begin(), places.end(), position);
    if (found == places.end() || *found != position) return false;
    const qsizetype target = found - places.begin();
    const qsizetype end = qsizetype(places.size());
    if (end - target <= farJump) return false;
    // A stretch of lines on either side of the line, each end where a stretch may start on
    // its own, so no album reaches across either.
    const std::optional<qsizetype> upTo = stretchStart(older_.older.lines, target + olderStretch, {});
    if (!upTo || *upTo <= target) return false;
    const qsizetype from = stretchStart(older_.older.lines, std::max<qsizetype>(0, target - olderStretch), {}).value_or(0);
    // The older lines are many and those left older than the stretch few: the gap takes the
    // older lines' room.
    Unarranged gap = std::exchange(older_, {});
    older_.older.lines.assign(gap.older.lines.begin(), gap.older.lines.begin() + *upTo);
    older_.older.positions.assign(gap.older.positions.begin(), gap.older.positions.begin() + *upTo);
    gap.older.lines.erase(gap.older.lines.begin(), gap.older.lines.begin() + *upTo);
    gap.older.positions.erase(gap.older.positions.begin(), gap.older.positions.begin() + *upTo);
    gap.before = older_.older.lines.back();
    // Older than any gap already there.
    gaps_.push_back(std::move(gap));
    Budget unlimited = Budget::unlimited();
    arrangeOlderLines(*upTo - from, unlimited);
    scheduleOlder();
    return true;
}

void ChatLineModel::jumpWhileReading(std::optional<size_t> g, qsizetype position) {
    Budget unlimited = Budget::unlimited();
    if (!g && !unsettled_.lines.empty()) {
        // The oldest rows wait for the lines under them, as for any jump far back.
        arrangeOlderLines(1, unlimited);
        if (older_.empty() || position > search_.newestOf(older_)) return;
    }
    const VisibleLines& all = search_.candidates();
    const auto place = std::lower_bound(all.positions.begin(), all.positions.end(), position);
    if (place == all.positions.end() || *place != position) return;
    const qsizetype target = place - all.positions.begin();
    Unarranged& within = g ? gaps_[*g] : older_;
    if (target >= within.pendingFrom && target < within.pendingTo) {
        Budget one{readCost};
        if (!search_.shows(target, one)) return;
    } else {
        const auto isKnown = [&](const VisibleLines& known) {
            return std::binary_search(known.positions.begin(), known.positions.end(), position);
        };
        if (!isKnown(within.older) && !isKnown(within.newer)) return;
    }
    const int row = g ? gapRowOf(within) : rows_.rowCount();
    const Unarranged lines = std::exchange(within, {});

    // The lines at and under the line, and those over it, each still read outwards from it.
    Unarranged under;
    Unarranged over;
    const auto split = [&](const VisibleLines& known, VisibleLines& low, VisibleLines& high) {
        const auto cut = std::upper_bound(known.positions.begin(), known.positions.end(), position) - known.positions.begin();
        low.lines.assign(known.lines.begin(), known.lines.begin() + cut);
        low.positions.assign(known.positions.begin(), known.positions.begin() + cut);
        high.lines.assign(known.lines.begin() + cut, known.lines.end());
        high.positions.assign(known.positions.begin() + cut, known.positions.end());
    };
    split(lines.older, under.older, over.older);
    split(lines.newer, under.newer, over.newer);
    under.before = lines.before;
    under.pendingFrom = lines.pendingFrom;
    under.pendingTo = std::clamp(target + 1, lines.pendingFrom, lines.pendingTo);
    over.pendingFrom = under.pendingTo;
    over.pendingTo = lines.pendingTo;
    if (!under.pending()) joinKnown(under.older, under.newer);
    if (!over.pending()) joinKnown(over.older, over.newer);

    // A stretch under the line, from right after a line that ends one. When none is found within
    // its share among the older lines, the rows are arranged as if nothing were under them, and
    // the oldest again once the line under them is found, as for a key far up; in a gap the
    // search reads on to the first.
    Budget share{jumpBudget / 2};
    search_.readNewerEnd(under, olderStretch + 1, share);
    Taken around = takeNewest(under, olderStretch);
    const bool unsettled = around.lines.empty() && !g && under.pending();
    if (unsettled) {
        around.lines = std::exchange(under.newer.lines, {});
        around.positions = std::exchange(under.newer.positions, {});
    } else if (around.lines.empty()) {
        search_.readNewerEnd(under, 2, unlimited);
        around = takeNewest(under, olderStretch);
    }
    // Over it, up to the rows over it when every line on the way is read and they are near;
    // otherwise a stretch, which goes on as far as the line's album run does.
    over.before = around.lines.back();
    Taken aroundOver;
    if (!over.pending() && qsizetype(over.older.lines.size()) <= farJump) {
        aroundOver = takeOldest(over, everyLine);
    } else {
        share.left += jumpBudget / 2;
        search_.readOlderEnd(over, olderStretch + 1, share);
        aroundOver = takeOldest(over, olderStretch);
        if (aroundOver.lines.empty() && !endsStretch(*around.lines.back())) {
            search_.readOlderEnd(over, 1, unlimited);
            aroundOver = takeOldest(over, olderStretch);
        }
    }
    around.lines.insert(around.lines.end(), aroundOver.lines.begin(), aroundOver.lines.end());
    around.positions.insert(around.positions.end(), aroundOver.positions.begin(), aroundOver.positions.end());
    if (unsettled) unsettled_ = upToStretchEnd(around);

    if (g) {
        // In the gap's place, newest first.
        gaps_.erase(gaps_.begin() + qsizetype(*g));
        if (!under.empty()) gaps_.insert(gaps_.begin() + qsizetype(*g), std::move(under));
        if (!over.empty()) gaps_.insert(gaps_.begin() + qsizetype(*g), std::move(over));
    } else {
        older_ = std::move(under);
        // Older than any gap already there.
        if (!over.empty()) gaps_.push_back(std::move(over));
    }
    if (albumsByStretch_) rows_.takeAlbums(albumsOf(around.lines), {});
    std::vector<LineRowItem> items = rows_.rowsOf(around.lines, around.before, around.positions);
    if (!g && older_.empty() && earlierRow_) items.push_back(LineRowItem{RowEntry{RowEntry::Kind::earlier, {}, true, nullptr}, 0});
    rows_.rows.insertAt(row, std::move(items));
    scheduleOlder();
}

int ChatLineModel::settleOldestRows(Taken& taken) {
    const Taken unsettled = std::exchange(unsettled_, {});
    if (unsettled.lines.empty() || taken.lines.empty()) return rows_.rowCount();
    std::vector<QString> goneHeads;
    for (const ChatLine* line : unsettled.lines) {
        if (rows_.albums.albums.contains(line->id)) goneHeads.push_back(line->id);
    }
    rows_.takeAlbums({}, goneHeads);
    taken.lines.insert(taken.lines.end(), unsettled.lines.begin(), unsettled.lines.end());
    taken.positions.insert(taken.positions.end(), unsettled.positions.begin(), unsettled.positions.end());
    // Their rows, and the day row over the newest of them, are the last rows.
    const qsizetype newest = unsettled.positions.back();
    const std::vector<LineRowItem>& items = rows_.rows.items();
    return int(std::partition_point(items.begin(), items.end(), [&](const LineRowItem& item) { return item.entry.position > newest; }) -
               items.begin());
}

void ChatLineModel::arrangeOlderLines(qsizetype most, Budget& budget) {
    if (older_.empty()) return;
    search_.readNewerEnd(older_, most + 1, budget);
    Taken taken = takeNewest(older_, most);
    if (taken.lines.empty() && !older_.empty()) return;
    const int from = settleOldestRows(taken);
    if (albumsByStretch_) rows_.takeAlbums(albumsOf(taken.lines), {});
    std::vector<LineRowItem> items = rows_.rowsOf(taken.lines, taken.before, taken.positions);
    if (older_.empty() && earlierRow_) items.push_back(LineRowItem{RowEntry{RowEntry::Kind::earlier, {}, true, nullptr}, 0});
    if (from < rows_.rowCount()) {
        // Only the rows of the lines arranged again are compared; the older ones come in behind.
        const qsizetype oldestShown = rows_.rows.items().back().entry.position;
        const auto older = std::partition_point(items.begin(), items.end(),
                                                [&](const LineRowItem& item) { return item.entry.position >= oldestShown; });
        std::vector<LineRowItem> olderRows(std::make_move_iterator(older), std::make_move_iterator(items.end()));
        items.erase(older, items.end());
        rows_.rows.setBack(from, std::move(items));
        items = std::move(olderRows);
    }
    rows_.rows.append(std::move(items));
}

void ChatLineModel::scheduleOlder() {
    // The rest comes in while the loop is idle, a slice at a time, outwards from the rows of a
    // jump or a search far up: by turns the gap over them, from its older end, and the older
    // lines under them.
    if ((older_.empty() && gaps_.empty()) || olderScheduled_) return;
    olderScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] {
        olderScheduled_ = false;
        const bool wasLooking = looking();
        Budget budget{idleBudget};
        idleUnder_ = !idleUnder_;
        if (gaps_.empty() || (idleUnder_ && !older_.empty())) {
            arrangeOlderLines(olderStretch, budget);
        } else {
            arrangeGap(gaps_.size() - 1, olderStretch, true, budget);
        }
        // The list says nothing matches only once every line was read.
        if (wasLooking && !looking()) changedRows();
        scheduleOlder();
    }, Qt::QueuedConnection);
}

void ChatLineModel::changedRows() { emit arranged(); }

int ChatLineModel::rowOfLine(const QString& lineId) {
    std::optional<qsizetype> position = index_.positionOf(rows_.albums.shownIn(lineId));
    if (!position) return -1;
    const auto gap = std::find_if(gaps_.begin(), gaps_.end(), [&](const Unarranged& g) {
        return *position >= search_.oldestOf(g) && *position <= search_.newestOf(g);
    });
    const bool inOlder = !older_.empty() && *position <= search_.newestOf(older_);
    if (gap != gaps_.end()) {
        // Inside a long gap only the rows around the line come in; a short gap comes in whole,
        // unless the search still reads: then it reads only around the line, as a jump far into
        // lines not taken in yet does.
        const size_t g = size_t(gap - gaps_.begin());
        if (search_.reading() || search_.farIntoUnread(*gap, *position)) {
            jumpWhileReading(g, *position);
        } else {
            search_.readAll(gaps_[g]);
            Budget unlimited = Budget::unlimited();
            if (!splitGap(g, *position)) arrangeGap(g, everyLine, false, unlimited);
        }
        position = index_.positionOf(rows_.albums.shownIn(lineId));
        if (!position) return -1;
    } else if (inOlder) {
        // The line's row is among those not arranged yet, which come in first (far back, or
        // while the search reads, only those around it); its album is known then. Far into lines
        // not taken in yet, only those around it are, without copying the rest on the way.
        if (search_.reading() || search_.farIntoUnread(older_, *position)) {
            jumpWhileReading(std::nullopt, *position);
        } else {
            search_.readAll(older_);
            if (!jumpFarBack(*position)) arrangeAllOlder();
        }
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
