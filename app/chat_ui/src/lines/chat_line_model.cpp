#include "chat_ui/src/lines/chat_line_model.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/lines/bubble_words.h"
#include "toolkit_core/src/clock.h"
#include "words/src/velto_when.h"

#include <algorithm>
#include <utility>

namespace velto {

QString rowAccessibleText(const RowEntry& row, const Conversation* conversation, const QString& author,
                          const std::vector<ChatLine>& album) {
    switch (row.kind) {
    case RowEntry::Kind::day: return velto_when::chatDay(Timestamp::fromDateTime(row.day.startOfDay()));
    case RowEntry::Kind::earlier: return QStringLiteral("Load earlier messages");
    case RowEntry::Kind::line: break;
    }
    const ChatLine& line = *row.line;
    QString words = line.text.isEmpty() ? VeltoChat::wordsFor(line) : line.text;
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

// Rows a chat opens with; more than a tall window shows.
constexpr qsizetype openingLines = 120;
// Older lines arranged in one go, when the view nears them or the loop is idle.
constexpr qsizetype olderStretch = 1500;
// How far back from the first changed line a stretch may start, to end an album run cleanly.
constexpr qsizetype longestLookBack = 512;
// A jump to a line with more unarranged lines than this between it and the arranged rows
// arranges only the rows around it; nearer, everything on the way is arranged at once.
constexpr qsizetype farJump = 20'000;
// Lines on either side of a row's own that its lookups read before the rest of the chat.
constexpr qsizetype nearLines = 256;

// The fields of a chat that its rows are arranged and drawn from, besides its lines.
bool sameRowFields(const ConversationFields& a, const ConversationFields& b) {
    return a.key == b.key && a.name == b.name && a.userId == b.userId && a.historyDone == b.historyDone &&
           a.groupId == b.groupId && a.groupStatus == b.groupStatus && a.memberCount == b.memberCount &&
           a.memberNames == b.memberNames && a.threads == b.threads;
}

// Where a stretch arranged on its own must start, at or before `from`: right after a line
// that has a row and no file, so no run of album pictures reaches across the start.
std::optional<qsizetype> stretchStart(const std::vector<const ChatLine*>& lines, qsizetype from, const ChatAlbums& albums) {
    qsizetype start = from;
    while (start > 0) {
        const ChatLine& before = *lines[size_t(start - 1)];
        if (!before.attachment && hasOwnRow(before, albums, {})) return start;
        if (from - start >= longestLookBack) return std::nullopt;
        --start;
    }
    return start;
}

}  // namespace

ChatLineModel::ChatLineModel(VeltoChat& chat, QString key, LineListState& state, QObject* parent)
    : QObject(parent),
      chat_(chat),
      key_(std::move(key)),
      state_(state),
      rows_([this](const LineRowItem& item) {
          // In a friend chat every line of theirs is the friend's, named as the chats list names them.
          QString author;
          if (item.entry.line && shown_) {
              const bool severalWriters = shown_->groupId() >= 1 || shown_->isSelf();
              author = severalWriters ? chat_.authorOf(*shown_, *item.entry.line) : chat_.nameOf(*shown_);
          }
          const std::vector<ChatLine> album =
              item.albumSize > 1 && item.entry.line ? albums_.albums.value(item.entry.line->id) : std::vector<ChatLine>{};
          return rowAccessibleText(item.entry, conversation(), author, album);
      }) {
    rows_.hasOlder = [this] { return hasOlder(); };
    rows_.arrangeOlder = [this] { arrangeOlder(); };
}

ChatLineModel::Inputs ChatLineModel::inputsNow() const {
    return {state_.searching, state_.threadId, state_.searchView, searchTerms(state_.searching, state_.searchText),
            state_.sentLines ? state_.sentLines() : QSet<QString>()};
}

void ChatLineModel::refresh() {
    const Conversation* current = chat_.conversation(key_);
    if (!current) {
        const std::optional<Conversation> old = std::move(shown_);
        shown_.reset();
        albums_ = {};
        older_ = {};
        gaps_.clear();
        earlierRow_ = false;
        reindex();
        rows_.setRows({});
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
    changedRows();
}

std::optional<qsizetype> ChatLineModel::changedFrom(const Conversation& next, const Inputs& inputs, Timestamp now) const {
    if (!shown_ || rows_.items().empty() || !(inputs == inputs_) || !sameRowFields(shown_->fields(), next.fields())) {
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
        if (!line.attachment && shownNow(next, line, start - 1, now) && hasOwnRow(line, albums_, {})) break;
        if (changed - start >= longestLookBack) return std::nullopt;
        --start;
    }
    // A file added to an album elsewhere in the chat changes that album's row.
    for (qsizetype i = start; i < before.size(); ++i) {
        if (before[i].extras().addTo != 0) return std::nullopt;
        const auto album = albums_.albums.find(before[i].id);
        if (album == albums_.albums.end()) continue;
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
    while (!gaps_.empty() && gaps_.front().lines.positions.back() >= start) {
        arrangeGap(0, qsizetype(gaps_.front().lines.lines.size()), false);
    }
    if (!older_.lines.empty() && older_.positions.back() >= start) arrangeAllOlder();
    const ChatLines& after = next.lines();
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
    for (const LineRowItem& item : rows_.items()) {
        if (item.entry.position < start) break;
        if (item.entry.line && albums_.albums.contains(item.entry.line->id)) goneHeads.push_back(item.entry.line->id);
        ++replaced;
    }
    takeAlbums(albumsOf(stretch.lines), goneHeads);
    const ChatLine* before = start > 0 ? &after[start - 1] : nullptr;
    std::vector<LineRowItem> front = rowsOf(stretch.lines, before, stretch.positions);
    // The old copy stays until its rows have been compared with the new ones.
    const std::optional<Conversation> old = std::move(shown_);
    shown_.emplace(std::move(next));
    rows_.setFront(replaced, std::move(front));
}

void ChatLineModel::arrangeAll(Conversation next, Timestamp now, bool afresh) {
    VisibleLines visible = visibleLines(next, now, inputs_.terms, inputs_.threadId, inputs_.view, &searchTexts_);
    nextExpiry_ = visible.nextExpiry;
    earlierRow_ = showsEarlierRow(next, inputs_.searching, inputs_.threadId);
    older_ = {};
    gaps_.clear();
    // An opening chat (or a new search over the newest rows) arranges its newest lines only;
    // rows shown before are otherwise compared whole so the view keeps its place.
    const bool opening = rows_.items().empty() || afresh;
    if (!opening && arrangeAroundPlace(visible, next)) return;
    qsizetype cut = 0;
    if (opening) {
        cut = stretchStart(visible.lines, std::max<qsizetype>(0, qsizetype(visible.lines.size()) - openingLines), {}).value_or(0);
    }
    std::vector<const ChatLine*> newest(visible.lines.begin() + cut, visible.lines.end());
    std::vector<qsizetype> positions(visible.positions.begin() + cut, visible.positions.end());
    const ChatLine* before = cut > 0 ? visible.lines[size_t(cut - 1)] : nullptr;
    // A stretch starts after a line without a file, which ends any run of pictures, so its
    // albums are its own unless a file is added to an album elsewhere.
    albumsByStretch_ = cut > 0 && !visible.addsToAlbums;
    albums_ = albumsOf(albumsByStretch_ ? newest : visible.lines);
    std::vector<LineRowItem> items = rowsOf(newest, before, positions);
    if (cut > 0) {
        visible.lines.resize(size_t(cut));
        visible.positions.resize(size_t(cut));
        older_ = std::move(visible);
    } else if (earlierRow_) {
        items.push_back(LineRowItem{RowEntry{RowEntry::Kind::earlier, {}, true, nullptr}, 0});
    }
    // The view lays rows out while they are announced, so the new conversation is in place
    // first; the old rows stay valid while they are compared, as the old copy goes only after.
    const std::optional<Conversation> old = std::move(shown_);
    shown_.emplace(std::move(next));
    if (!old) reindex();
    if (afresh) {
        rows_.resetRows(std::move(items));
    } else {
        rows_.setRows(std::move(items));
    }
    scheduleOlder();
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

bool ChatLineModel::arrangeAroundPlace(VisibleLines& visible, Conversation& next) {
    if (!place || !keepPlace) return false;
    const Place was = place();
    const std::vector<LineRowItem>& shownRows = rows_.items();
    if (was.row < 0 || was.row >= int(shownRows.size())) return false;
    const qsizetype size = qsizetype(visible.lines.size());
    // The newest line shown at or before the line at the view's place.
    const qsizetype at = shownRows[size_t(was.row)].entry.position;
    const qsizetype target =
        std::max<qsizetype>(0, (std::upper_bound(visible.positions.begin(), visible.positions.end(), at) - visible.positions.begin()) - 1);
    if (size - target <= farJump) return false;
    const qsizetype cut = stretchStart(visible.lines, std::max<qsizetype>(0, size - openingLines), {}).value_or(0);
    const std::optional<qsizetype> upTo = stretchStart(visible.lines, target + olderStretch, {});
    if (!upTo || *upTo <= target || *upTo >= cut) return false;
    const qsizetype from = stretchStart(visible.lines, std::max<qsizetype>(0, target - olderStretch), {}).value_or(0);

    // The newest rows and those around the place; the lines between wait in the gap, those
    // older than the place among the older lines.
    const auto part = [&](qsizetype begin, qsizetype end) {
        return std::pair(std::vector<const ChatLine*>(visible.lines.begin() + begin, visible.lines.begin() + end),
                         std::vector<qsizetype>(visible.positions.begin() + begin, visible.positions.begin() + end));
    };
    auto [newest, newestPositions] = part(cut, size);
    auto [around, aroundPositions] = part(from, *upTo);
    albumsByStretch_ = !visible.addsToAlbums;
    if (albumsByStretch_) {
        albums_ = albumsOf(newest);
        takeAlbums(albumsOf(around), {});
    } else {
        albums_ = albumsOf(visible.lines);
    }
    std::vector<LineRowItem> items = rowsOf(newest, visible.lines[size_t(cut - 1)], newestPositions);
    std::vector<LineRowItem> aroundRows = rowsOf(around, from > 0 ? visible.lines[size_t(from - 1)] : nullptr, aroundPositions);
    items.insert(items.end(), std::make_move_iterator(aroundRows.begin()), std::make_move_iterator(aroundRows.end()));
    if (from == 0 && earlierRow_) items.push_back(LineRowItem{RowEntry{RowEntry::Kind::earlier, {}, true, nullptr}, 0});
    older_.lines.assign(visible.lines.begin(), visible.lines.begin() + from);
    older_.positions.assign(visible.positions.begin(), visible.positions.begin() + from);
    Gap gap{std::move(visible), around.back()};
    gap.lines.lines.resize(size_t(cut));
    gap.lines.positions.resize(size_t(cut));
    gap.lines.lines.erase(gap.lines.lines.begin(), gap.lines.lines.begin() + *upTo);
    gap.lines.positions.erase(gap.lines.positions.begin(), gap.lines.positions.begin() + *upTo);
    gaps_.push_back(std::move(gap));

    // The view stays on the row it stood on; when that row is gone, on the next older one still
    // shown, at its bottom, as when rows go one by one. The old rows are read before they go.
    Place now;
    for (int row = was.row; row < int(shownRows.size()) && now.row < 0; ++row) {
        const RowEntry& entry = shownRows[size_t(row)].entry;
        if (entry.position < aroundPositions.front()) break;
        now.row = rowWithKey(items, entry.position, entry.key());
        if (now.row >= 0 && row == was.row) now.offset = was.offset;
    }
    if (now.row < 0) {
        now.row = int(std::partition_point(items.begin(), items.end(), [&](const LineRowItem& item) { return item.entry.position > at; }) -
                      items.begin());
        now.row = std::min(now.row, int(items.size()) - 1);
    }
    if (was.current >= 0 && was.current < int(shownRows.size())) {
        const RowEntry& entry = shownRows[size_t(was.current)].entry;
        now.current = rowWithKey(items, entry.position, entry.key());
    }
    const std::optional<Conversation> old = std::move(shown_);
    shown_.emplace(std::move(next));
    rows_.resetRows(std::move(items));
    keepPlace(now);
    scheduleOlder();
    return true;
}

void ChatLineModel::arrangeOlder() { arrangeOlderLines(olderStretch); }

void ChatLineModel::arrangeAllOlder() {
    while (!gaps_.empty()) arrangeGap(0, qsizetype(gaps_.front().lines.lines.size()), false);
    arrangeOlderLines(qsizetype(older_.lines.size()));
}

int ChatLineModel::gapRow() const { return gaps_.empty() ? -1 : gapRowOf(gaps_.front()); }

int ChatLineModel::gapRowOf(const Gap& gap) const {
    // Rows are in the order of their lines' places, newest first, and the gap lies between.
    const qsizetype newest = gap.lines.positions.back();
    const std::vector<LineRowItem>& items = rows_.items();
    return int(std::partition_point(items.begin(), items.end(), [&](const LineRowItem& item) { return item.entry.position > newest; }) -
               items.begin());
}

void ChatLineModel::arrangeNear(int row, int reach) {
    for (bool arranged = true; arranged;) {
        arranged = false;
        for (size_t g = 0; g < gaps_.size() && !arranged; ++g) {
            const int gap = gapRowOf(gaps_[g]);
            // Reading down from the rows of a jump, the gap's older end comes in under them, which
            // moves them up by as many rows; reading up to it, its newer end.
            const bool under = row >= gap && row - gap < reach;
            if (!under && !(row < gap && gap - row <= reach)) continue;
            const int before = rowCount();
            arrangeGap(g, olderStretch, under);
            if (under) row += rowCount() - before;
            arranged = true;
        }
    }
}

void ChatLineModel::arrangeGap(size_t g, qsizetype most, bool olderEnd) {
    if (g >= gaps_.size()) return;
    Gap& gap = gaps_[g];
    VisibleLines& lines = gap.lines;
    const int row = gapRowOf(gap);
    const qsizetype size = qsizetype(lines.lines.size());
    std::vector<const ChatLine*> stretch;
    std::vector<qsizetype> positions;
    const ChatLine* before = nullptr;
    if (olderEnd) {
        // The stretch ends where the next may start on its own; with no such place near, the
        // rest comes whole.
        qsizetype end = size;
        if (most < size) end = stretchStart(lines.lines, most, {}).value_or(0);
        if (end == 0) end = size;
        stretch.assign(lines.lines.begin(), lines.lines.begin() + end);
        positions.assign(lines.positions.begin(), lines.positions.begin() + end);
        before = gap.before;
        gap.before = stretch.back();
        lines.lines.erase(lines.lines.begin(), lines.lines.begin() + end);
        lines.positions.erase(lines.positions.begin(), lines.positions.begin() + end);
    } else {
        const qsizetype cut = most >= size ? 0 : stretchStart(lines.lines, size - most, {}).value_or(0);
        stretch.assign(lines.lines.begin() + cut, lines.lines.end());
        positions.assign(lines.positions.begin() + cut, lines.positions.end());
        before = cut > 0 ? lines.lines[size_t(cut - 1)] : gap.before;
        lines.lines.resize(size_t(cut));
        lines.positions.resize(size_t(cut));
    }
    if (lines.lines.empty()) gaps_.erase(gaps_.begin() + qsizetype(g));
    if (albumsByStretch_) takeAlbums(albumsOf(stretch), {});
    rows_.insertAt(row, rowsOf(stretch, before, positions));
}

bool ChatLineModel::splitGap(size_t g, qsizetype position) {
    const VisibleLines& lines = gaps_[g].lines;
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
    Gap older;
    older.lines.lines.assign(lines.lines.begin(), lines.lines.begin() + from);
    older.lines.positions.assign(lines.positions.begin(), lines.positions.begin() + from);
    older.before = gaps_[g].before;
    std::vector<const ChatLine*> stretch(lines.lines.begin() + from, lines.lines.begin() + upTo);
    std::vector<qsizetype> positions(lines.positions.begin() + from, lines.positions.begin() + upTo);
    const ChatLine* before = from > 0 ? lines.lines[size_t(from - 1)] : gaps_[g].before;
    // The gap keeps the lines newer than the stretch; the older ones follow it as a gap of their own.
    Gap& newer = gaps_[g];
    newer.lines.lines.erase(newer.lines.lines.begin(), newer.lines.lines.begin() + upTo);
    newer.lines.positions.erase(newer.lines.positions.begin(), newer.lines.positions.begin() + upTo);
    newer.before = stretch.back();
    size_t at = g;
    if (newer.lines.lines.empty()) {
        gaps_.erase(gaps_.begin() + qsizetype(g));
    } else {
        ++at;
    }
    if (!older.lines.lines.empty()) gaps_.insert(gaps_.begin() + qsizetype(at), std::move(older));
    if (albumsByStretch_) takeAlbums(albumsOf(stretch), {});
    rows_.insertAt(row, rowsOf(stretch, before, positions));
    return true;
}

bool ChatLineModel::jumpFarBack(qsizetype position) {
    const std::vector<qsizetype>& places = older_.positions;
    const auto found = std::lower_bound(places.begin(), places.end(), position);
    if (found == places.end() || *found != position) return false;
    const qsizetype target = found - places.begin();
    const qsizetype end = qsizetype(places.size());
    if (end - target <= farJump) return false;
    // A stretch of lines on either side of the line, each end where a stretch may start on
    // its own, so no album reaches across either.
    const std::optional<qsizetype> upTo = stretchStart(older_.lines, target + olderStretch, {});
    if (!upTo || *upTo <= target) return false;
    const qsizetype from = stretchStart(older_.lines, std::max<qsizetype>(0, target - olderStretch), {}).value_or(0);
    // The older lines are many and those left older than the stretch few: the gap takes the
    // older lines' room.
    Gap gap{std::exchange(older_, {}), nullptr};
    older_.lines.assign(gap.lines.lines.begin(), gap.lines.lines.begin() + *upTo);
    older_.positions.assign(gap.lines.positions.begin(), gap.lines.positions.begin() + *upTo);
    gap.lines.lines.erase(gap.lines.lines.begin(), gap.lines.lines.begin() + *upTo);
    gap.lines.positions.erase(gap.lines.positions.begin(), gap.lines.positions.begin() + *upTo);
    gap.before = older_.lines.back();
    // Older than any gap already there.
    gaps_.push_back(std::move(gap));
    arrangeOlderLines(*upTo - from);
    scheduleOlder();
    return true;
}

void ChatLineModel::arrangeOlderLines(qsizetype most) {
    if (older_.lines.empty()) return;
    const qsizetype end = qsizetype(older_.lines.size());
    const qsizetype cut = stretchStart(older_.lines, std::max<qsizetype>(0, end - most), {}).value_or(0);
    const ChatLine* before = cut > 0 ? older_.lines[size_t(cut - 1)] : nullptr;
    // The last stretch takes the rest whole.
    std::vector<const ChatLine*> stretch;
    std::vector<qsizetype> positions;
    if (cut == 0) {
        stretch = std::exchange(older_.lines, {});
        positions = std::exchange(older_.positions, {});
    } else {
        stretch.assign(older_.lines.begin() + cut, older_.lines.end());
        positions.assign(older_.positions.begin() + cut, older_.positions.end());
        older_.lines.resize(size_t(cut));
        older_.positions.resize(size_t(cut));
    }
    if (albumsByStretch_) takeAlbums(albumsOf(stretch), {});
    std::vector<LineRowItem> items = rowsOf(stretch, before, positions);
    if (older_.lines.empty() && earlierRow_) items.push_back(LineRowItem{RowEntry{RowEntry::Kind::earlier, {}, true, nullptr}, 0});
    rows_.append(std::move(items));
}

void ChatLineModel::scheduleOlder() {
    // The rest comes in while the loop is idle, a stretch at a time: a gap first, from its
    // newer end, where the rows after it are few.
    if ((older_.lines.empty() && gaps_.empty()) || olderScheduled_) return;
    olderScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] {
        olderScheduled_ = false;
        if (gaps_.empty()) {
            arrangeOlder();
        } else {
            arrangeGap(0, olderStretch, false);
        }
        scheduleOlder();
    }, Qt::QueuedConnection);
}

std::vector<LineRowItem> ChatLineModel::rowsOf(const std::vector<const ChatLine*>& lines, const ChatLine* before,
                                               const std::vector<qsizetype>& positions) const {
    std::vector<LineRowItem> items;
    items.reserve(lines.size() + lines.size() / 8 + 2);
    const bool anyAlbum = !albums_.albums.isEmpty();
    forRowsNewestFirst(lines, albums_, inputs_.sentIds, before, positions, [&](const RowEntry& entry) {
        int albumSize = 0;
        // Albums are headed by lines with a file.
        if (anyAlbum && entry.line && entry.line->attachment) {
            const auto album = albums_.albums.constFind(entry.line->id);
            if (album != albums_.albums.cend()) albumSize = int(album->size());
        }
        items.push_back(LineRowItem{entry, albumSize});
    });
    return items;
}

void ChatLineModel::takeAlbums(ChatAlbums stretch, const std::vector<QString>& goneHeads) {
    for (const QString& head : goneHeads) {
        for (const ChatLine& member : albums_.albums.value(head)) albums_.headOf.remove(member.id);
        albums_.albums.remove(head);
    }
    if (albums_.albums.isEmpty() && albums_.headOf.isEmpty()) {
        albums_ = std::move(stretch);
        return;
    }
    // A long stretch brings more albums than were known: the known ones join its tables
    // instead. A head in both takes the stretch's album, as it would the other way round.
    if (stretch.albums.size() > albums_.albums.size()) {
        std::swap(albums_, stretch);
        for (auto it = stretch.albums.begin(); it != stretch.albums.end(); ++it) {
            if (!albums_.albums.contains(it.key())) albums_.albums.insert(it.key(), std::move(it.value()));
        }
        for (auto it = stretch.headOf.cbegin(); it != stretch.headOf.cend(); ++it) {
            if (!albums_.headOf.contains(it.key())) albums_.headOf.insert(it.key(), it.value());
        }
        return;
    }
    albums_.albums.reserve(albums_.albums.size() + stretch.albums.size());
    albums_.headOf.reserve(albums_.headOf.size() + stretch.headOf.size());
    for (auto it = stretch.albums.begin(); it != stretch.albums.end(); ++it) albums_.albums.insert(it.key(), std::move(it.value()));
    for (auto it = stretch.headOf.cbegin(); it != stretch.headOf.cend(); ++it) albums_.headOf.insert(it.key(), it.value());
}

void ChatLineModel::changedRows() { emit arranged(); }

void ChatLineModel::indexNewLines() const {
    if (!shown_) return;
    const ChatLines& lines = shown_->lines();
    if (lines.size() < indexedTo_) reindex();
    // Lines added at the end since the last look are indexed on; the rest stays.
    for (qsizetype i = indexedTo_; i < lines.size(); ++i) {
        const ChatLine& line = lines[i];
        byId_.insert(line.id, i);
        if (line.serverId >= 1 && !byServerId_.contains(line.serverId)) byServerId_.insert(line.serverId, i);
    }
    indexedTo_ = lines.size();
}

void ChatLineModel::reindex() const {
    // Nothing is indexed until asked for: a chat opens without reading all its lines.
    indexedFrom_ = indexedTo_ = shown_ ? shown_->lines().size() : 0;
    byId_.clear();
    byServerId_.clear();
}

const ChatLine* ChatLineModel::lineAt(qsizetype position, const std::function<bool(const ChatLine&)>& isIt) const {
    if (!shown_ || position < 0 || position >= shown_->lines().size()) return nullptr;
    const ChatLine& line = shown_->lines()[position];
    return isIt(line) ? &line : nullptr;
}

const ChatLine* ChatLineModel::findLine(qsizetype near, const std::function<std::optional<qsizetype>()>& indexed,
                                        const std::function<bool(const ChatLine&)>& isIt) const {
    if (!shown_) return nullptr;
    indexNewLines();
    if (const auto position = indexed()) {
        if (const ChatLine* line = lineAt(*position, isIt)) return line;
        // Lines came in between since the index was made.
        reindex();
    }
    const ChatLines& lines = shown_->lines();
    // A row far back looks for lines next to its own (the line a reply quotes, the rest of an
    // album): those not indexed yet around it are read first, and left out of the index, which
    // would otherwise take in the whole chat on the way there.
    if (near >= 0 && near < indexedFrom_) {
        const qsizetype from = std::max<qsizetype>(0, near - nearLines);
        const qsizetype to = std::min(indexedFrom_, near + nearLines + 1);
        for (qsizetype i = near; i >= from; --i) {
            if (isIt(lines[i])) return &lines[i];
        }
        for (qsizetype i = near + 1; i < to; ++i) {
            if (isIt(lines[i])) return &lines[i];
        }
    }
    // Lines not indexed yet are read newest first, as most lookups are for recent lines.
    while (indexedFrom_ > 0) {
        const qsizetype i = --indexedFrom_;
        const ChatLine& line = lines[i];
        byId_.insert(line.id, i);
        if (line.serverId >= 1) byServerId_.insert(line.serverId, i);
        if (isIt(line)) return &line;
    }
    return nullptr;
}

const ChatLine* ChatLineModel::lineById(const QString& lineId, qsizetype near) const {
    return findLine(near, [&]() -> std::optional<qsizetype> {
                        const auto found = byId_.constFind(lineId);
                        return found == byId_.cend() ? std::nullopt : std::optional(*found);
                    },
                    [&](const ChatLine& line) { return line.id == lineId; });
}

const ChatLine* ChatLineModel::original(const ChatReply& reply, qsizetype near) const {
    if (!reply.lineId.isEmpty()) {
        if (const ChatLine* line = lineById(reply.lineId, near)) return line;
    }
    if (reply.serverId < 1) return nullptr;
    return findLine(near, [&]() -> std::optional<qsizetype> {
                        const auto found = byServerId_.constFind(reply.serverId);
                        return found == byServerId_.cend() ? std::nullopt : std::optional(*found);
                    },
                    [&](const ChatLine& line) { return line.serverId == reply.serverId; });
}

std::optional<qsizetype> ChatLineModel::positionOf(const QString& lineId) const {
    if (!shown_) return std::nullopt;
    indexNewLines();
    const ChatLines& lines = shown_->lines();
    if (const auto found = byId_.constFind(lineId); found != byId_.cend()) {
        if (*found < lines.size() && lines[*found].id == lineId) return *found;
        reindex();
    }
    // Lines not indexed yet are read newest first, and left out of the index: a jump far back
    // would otherwise index the whole chat on the way. The last line found so is kept, as a jump
    // looks for it again once its rows are arranged.
    if (farPosition_ >= 0 && farPosition_ < lines.size() && farId_ == lineId && lines[farPosition_].id == lineId) return farPosition_;
    for (qsizetype i = indexedFrom_ - 1; i >= 0; --i) {
        if (lines[i].id == lineId) {
            farId_ = lineId;
            farPosition_ = i;
            return i;
        }
    }
    return std::nullopt;
}

int ChatLineModel::rowOfLine(const QString& lineId) {
    std::optional<qsizetype> position = positionOf(albums_.shownIn(lineId));
    if (!position) return -1;
    const auto gap = std::find_if(gaps_.begin(), gaps_.end(), [&](const Gap& g) {
        return *position >= g.lines.positions.front() && *position <= g.lines.positions.back();
    });
    const bool inOlder = !older_.lines.empty() && *position <= older_.positions.back();
    if (gap != gaps_.end()) {
        // Inside a long gap only the rows around the line come in; a short gap comes in whole.
        const size_t g = size_t(gap - gaps_.begin());
        if (!splitGap(g, *position)) arrangeGap(g, qsizetype(gaps_[g].lines.lines.size()), false);
        position = positionOf(albums_.shownIn(lineId));
        if (!position) return -1;
    } else if (inOlder) {
        // The line's row is among those not arranged yet, which come in first (far back, only
        // those around it); its album is known then.
        if (!jumpFarBack(*position)) arrangeAllOlder();
        position = positionOf(albums_.shownIn(lineId));
        if (!position) return -1;
    }
    const QString shownIn = albums_.shownIn(lineId);
    // Rows are in the order of their lines' places, newest first.
    const std::vector<LineRowItem>& items = rows_.items();
    auto row = std::partition_point(items.begin(), items.end(), [&](const LineRowItem& item) { return item.entry.position > *position; });
    for (; row != items.end() && row->entry.position == *position; ++row) {
        if (row->entry.line && row->entry.line->id == shownIn) return int(row - items.begin());
    }
    return -1;
}

}  // namespace velto
