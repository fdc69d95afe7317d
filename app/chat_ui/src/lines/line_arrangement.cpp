/*
 * Rows are made in stages: the lines of a conversation are filtered by expiry, thread and search,
 * pictures that belong together are grouped into albums, and the survivors are walked from newest
 * to oldest to place line rows, run starts and day rows. Albums are found before the walk, because
 * a folded member must neither take a row nor decide the day or run of its neighbour. Lines are
 * passed along as pointers into the conversation, so each stage relies on it staying in place.
 * SearchTexts is the one part that keeps state between calls; it answers the same question as
 * matchesTerms but remembers its answers by place.
 */
#include "chat_ui/src/lines/line_arrangement.h"

#include "toolkit_core/src/ascii_text.h"
#include "words/src/velto_when.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>

namespace velto {

namespace {

// The longest gap between two lines of one run, in milliseconds (strictly less).
constexpr qint64 runGapMillis = 300 * 1000;
// The longest gap between two pictures of one album, in microseconds.
constexpr qint64 albumGapMicros = 60 * 1000000LL;

// The local calendar day of instants that mostly come in order: the bounds of the last day
// found are kept, so a long history asks the time zone once per day rather than once per line.
class LocalDays {
public:
    // The kept day covers start_ up to but not including end_. Both begin at 0, an empty range, so
    // the first call asks the time zone. The end is taken from the start of the next day rather
    // than by adding 24 hours, which keeps days of 23 or 25 hours right when clocks change.
    QDate of(Timestamp at) {
        const qint64 ms = at.millis();
        if (ms >= start_ && ms < end_) return day_;
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, zone_);
        day_ = local.date();
        start_ = day_.startOfDay(zone_).toMSecsSinceEpoch();
        end_ = day_.addDays(1).startOfDay(zone_).toMSecsSinceEpoch();
        return day_;
    }

private:
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    QDate day_;
    qint64 start_ = 0;
    qint64 end_ = 0;
};

// The run rule for two lines whose days are known.
bool continuesRun(const ChatLine& a, const ChatLine& b, bool sameDay) {
    // A notice on either side ends the run, so the line after a notice begins a new one even when
    // the sender is the same.
    if (a.notice || b.notice) return false;
    if (a.fromMe != b.fromMe || a.fromUserId != b.fromUserId || !sameDay) return false;
    // The distance is absolute, so lines whose times are out of order can still form a run. A gap
    // of 299999 ms continues it, 300000 ms does not.
    return std::llabs(b.at.millis() - a.at.millis()) < runGapMillis;
}

// The instant of expiry itself counts as expired. addShownLines takes the next expiry with the
// same boundary, so a line with an expiry is either gone already or still awaited, not both.
bool expired(const ChatLine& line, Timestamp now) { return line.extras().expiresAt && !(now < *line.extras().expiresAt); }

}  // namespace

QString searchViewLabel(SearchView view) {
    switch (view) {
    case SearchView::only: return QStringLiteral("Only matches");
    case SearchView::context: return QStringLiteral("Show context");
    case SearchView::highlight: return QStringLiteral("Highlight only");
    }
    return {};
}

// A day row's key depends on its date alone, so it stays the same when older lines of that day
// load and another line comes to stand under it.
QString RowEntry::key() const {
    switch (kind) {
    case Kind::day: return QStringLiteral("day:") + day.toString(Qt::ISODate);
    case Kind::earlier: return QStringLiteral("earlier");
    case Kind::line: return line->id;
    }
    return {};
}

// "  Hello  World " gives "hello" and "world"; text of only white space gives no terms, which the
// callers treat as no search. Lowering here matters, since matchesTerms compares the terms with
// lowered words.
QStringList searchTerms(bool searching, const QString& text) {
    if (!searching) return {};
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.toLower().split(space, Qt::SkipEmptyParts);
}

bool matchesTerms(const ChatLine& line, const QStringList& terms) {
    if (terms.isEmpty()) return false;
    const QString& transcript = line.extras().transcript;
    // Words in plain ASCII are searched where they are, without a lowered copy.
    if (isAscii(line.text) && isAscii(transcript)) {
        return std::all_of(terms.begin(), terms.end(), [&](const QString& term) {
            return containsIgnoringAsciiCase(line.text, term) || containsIgnoringAsciiCase(transcript, term);
        });
    }
    // Terms hold no white space, so the line break keeps a term from matching across the joint:
    // text "ab" with transcript "cd" does not match "bc".
    const QString haystack = (line.text + QLatin1Char('\n') + line.extras().transcript).toLower();
    for (const QString& term : terms) {
        if (!haystack.contains(term)) return false;
    }
    return true;
}

namespace {

// Compares addresses and lengths, not letters, so it costs the same for long texts. Equal words
// stored apart count as different, which only leads to reading the line again.
bool sameStorage(const QString& a, const QString& b) { return a.constData() == b.constData() && a.size() == b.size(); }

}  // namespace

// From "he" to "hel wor" narrows, since "hel" contains "he". From "he wor" to "hel" does not, as
// no new term contains "wor". No earlier terms gives false: they matched nothing, so their misses
// rule nothing out.
bool searchNarrows(const QStringList& before, const QStringList& now) {
    if (before.isEmpty()) return false;
    for (const QString& term : before) {
        if (std::none_of(now.begin(), now.end(), [&](const QString& grown) { return grown.contains(term); })) return false;
    }
    return true;
}

// Finds or makes the entry for a place and refreshes it when the line there has changed. A new
// entry has a null line, so it always counts as changed. The reference points into entries_ and
// holds only until that table is next altered.
SearchTexts::Entry& SearchTexts::entryOf(const ChatLine& line, qsizetype position) {
    Entry& entry = entries_[position];
    const QString& transcript = line.extras().transcript;
    if (entry.line != &line || !sameStorage(entry.text, line.text) || !sameStorage(entry.transcript, transcript)) {
        if (!entry.ascii && entry.line) lowered_.remove(position);
        entry.line = &line;
        entry.text = line.text;
        entry.transcript = transcript;
        // Search numbers in use start at 1, so 0 marks the entry as not yet searched and drops the
        // match found for the old words.
        entry.search = 0;
        entry.ascii = isAscii(line.text) && isAscii(transcript);
        if (!entry.ascii) {
            lowered_.insert(position, transcript.isEmpty() ? line.text.toLower() : (line.text + QLatin1Char('\n') + transcript).toLower());
        }
    }
    return entry;
}

// Needs entryOf to have run for this place first, since that is where the lowered copy of words
// beyond ASCII is stored.
bool SearchTexts::search(const Entry& entry, qsizetype position) const {
    if (entry.ascii) {
        return std::all_of(terms_.begin(), terms_.end(), [&](const QString& term) {
            return containsIgnoringAsciiCase(entry.text, term) || containsIgnoringAsciiCase(entry.transcript, term);
        });
    }
    const QString lowered = lowered_.value(position);
    return std::all_of(terms_.begin(), terms_.end(), [&](const QString& term) { return lowered.contains(term); });
}

// With 5 lines, places 0 to 4 stay. Both tables are trimmed alike; otherwise a lowered copy could
// outlive the entry that tells entryOf to remove it.
void SearchTexts::expect(qsizetype lines) {
    for (auto it = entries_.begin(); it != entries_.end();) it = it.key() >= lines ? entries_.erase(it) : std::next(it);
    for (auto it = lowered_.begin(); it != lowered_.end();) it = it.key() >= lines ? lowered_.erase(it) : std::next(it);
}

// The comparison has to come before terms_ is replaced. Raising search_ makes the results of all
// entries stale at once, without visiting them.
void SearchTexts::startSearch(const QStringList& terms) {
    narrowing_ = searchNarrows(terms_, terms);
    terms_ = terms;
    ++search_;
}

bool SearchTexts::matches(const ChatLine& line, qsizetype position, const QStringList& terms) {
    // Returns before terms_ is touched, so clearing the search and typing the same terms again
    // still finds the kept results.
    if (terms.isEmpty()) return false;
    if (terms != terms_) startSearch(terms);
    Entry& entry = entryOf(line, position);
    if (entry.search == search_) return entry.matched;
    // A line that did not match the previous terms, and has not changed since, cannot match these.
    const bool rechecks = !(narrowing_ && entry.search == search_ - 1 && !entry.matched);
    // Say "he" was search 3 and "hel" is search 4: an entry that failed in search 3 fails again
    // without its words being read. The number must be exactly the previous one, because
    // narrowing_ compares only the last two sets of terms; an entry last checked in search 2 is
    // read again.
    entry.matched = rechecks && search(entry, position);
    entry.search = search_;
    return entry.matched;
}

bool sameRun(const ChatLine& a, const ChatLine& b) { return continuesRun(a, b, velto_when::sameChatDay(a.at, b.at)); }

bool shownBeforeSearch(const Conversation& conversation, const ChatLine& line, Timestamp now,
                       const std::optional<QString>& threadId) {
    if (expired(line, now)) return false;
    return threadId ? line.threads.contains(*threadId) : !conversation.inMadeThread(line);
}

// Appends to what `shown` already holds, so a caller can extend an earlier result with lines that
// were added at the end. `from` must not exceed the number of lines, or the reserved size would
// wrap to a huge number.
void addShownLines(VisibleLines& shown, const Conversation& conversation, qsizetype from, Timestamp now,
                   const std::optional<QString>& threadId) {
    const ChatLines& all = conversation.lines();
    shown.lines.reserve(shown.lines.size() + size_t(all.size() - from));
    shown.positions.reserve(shown.positions.size() + size_t(all.size() - from));
    for (qsizetype i = from; i < all.size(); ++i) {
        const ChatLine& line = all[i];
        const std::optional<Timestamp>& expiresAt = line.extras().expiresAt;
        // Taken before the filter below, so a line hidden because of its thread still counts
        // towards the next expiry.
        if (expiresAt && now < *expiresAt && (!shown.nextExpiry || *expiresAt < *shown.nextExpiry)) shown.nextExpiry = *expiresAt;
        if (!shownBeforeSearch(conversation, line, now, threadId)) continue;
        if (line.attachment && line.extras().addTo != 0) shown.addsToAlbums = true;
        shown.lines.push_back(&line);
        shown.positions.push_back(i);
    }
}

VisibleLines visibleLines(const Conversation& conversation, Timestamp now, const QStringList& terms,
                          const std::optional<QString>& threadId, SearchView view) {
    VisibleLines result;
    VisibleLines before;
    addShownLines(before, conversation, 0, now, threadId);
    if (terms.isEmpty() || view == SearchView::highlight) return before;
    // The expiry and album facts are kept from before the search, so they also cover lines that
    // the search hides.
    result.nextExpiry = before.nextExpiry;
    result.addsToAlbums = before.addsToAlbums;
    const std::vector<const ChatLine*>& shown = before.lines;
    const std::vector<qsizetype>& positions = before.positions;
    std::vector<bool> marked(shown.size(), false);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!matchesTerms(*shown[i], terms)) continue;
        if (view == SearchView::only) {
            marked[i] = true;
            continue;
        }
        // Context: each match with up to two lines on either side, each line once.
        const size_t from = i >= 2 ? i - 2 : 0;
        const size_t to = std::min(shown.size() - 1, i + 2);
        for (size_t j = from; j <= to; ++j) marked[j] = true;
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!marked[i]) continue;
        result.lines.push_back(shown[i]);
        result.positions.push_back(positions[i]);
    }
    return result;
}

ChatAlbums albumsOf(const std::vector<const ChatLine*>& lines) {
    // Only lines with a file are ever in an album: one look at every line finds them.
    std::vector<size_t> files;
    bool addsTo = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i]->attachment) continue;
        files.push_back(i);
        if (lines[i]->extras().addTo != 0) addsTo = true;
    }
    if (addsTo) {
        // A file added to an album may reach one anywhere: the chat's own grouping over every
        // line with a file, a blank line standing for the lines between them, which end a run.
        std::vector<ChatLine> copies;
        bool gap = false;
        for (const ChatLine* line : lines) {
            if (!line->attachment) {
                gap = true;
                continue;
            }
            if (gap && !copies.empty()) copies.emplace_back();
            gap = false;
            copies.push_back(*line);
        }
        return copies.empty() ? ChatAlbums{} : chatAlbums(copies);
    }
    // Otherwise an album is a run of at least two pictures next to each other, from one sender,
    // each within a minute of the one before, which has no caption; only its lines are copied.
    const auto continuesAlbum = [](const ChatLine& last, const ChatLine& line) {
        // Each picture is measured against the one just before it, so an album may last longer
        // than a minute: pictures at 0, 50 and 100 seconds form one. A gap of exactly 60 seconds
        // still joins. A caption ends the album after its own line, which may itself be the last
        // member.
        return last.fromMe == line.fromMe && last.fromUserId == line.fromUserId && last.text.trimmed().isEmpty() &&
               std::llabs(line.at.micros() - last.at.micros()) <= albumGapMicros;
    };
    ChatAlbums albums;
    // Room for the albums that the files could make, so a long stretch does not grow its tables
    // step by step.
    albums.headOf.reserve(qsizetype(files.size()));
    // An album takes at least two files, so 7 files make at most 3 albums.
    albums.albums.reserve(qsizetype(files.size() / 2));
    size_t start = 0;
    while (start < files.size()) {
        if (!groupsAsMedia(*lines[files[start]])) {
            ++start;
            continue;
        }
        // The album's lines stand next to each other among all the lines.
        size_t end = start + 1;
        // `files` holds indexes into `lines`, so a step of more than one means another line stands
        // between. Indexes 3, 4 and 6 give an album of 3 and 4, and 6 is then tried as a new
        // start.
        while (end < files.size() && files[end] == files[end - 1] + 1 && groupsAsMedia(*lines[files[end]]) &&
               continuesAlbum(*lines[files[end - 1]], *lines[files[end]])) {
            ++end;
        }
        if (end - start >= 2) {
            const QString& head = lines[files[start]]->id;
            std::vector<ChatLine> album;
            album.reserve(end - start);
            for (size_t i = start; i < end; ++i) {
                album.push_back(*lines[files[i]]);
                // The head is left out of headOf, and that absence is what gives it a row of its
                // own while the other members fold into it.
                if (i != start) albums.headOf.insert(lines[files[i]]->id, head);
            }
            albums.albums.insert(head, std::move(album));
        }
        start = end;
    }
    return albums;
}

// forRowsNewestFirst applies the same rule in its hasRow, with shortcuts for empty tables, so the
// two have to change together.
bool hasOwnRow(const ChatLine& line, const ChatAlbums& albums, const QSet<QString>& sentIds) {
    return !albums.headOf.contains(line.id) && !sentIds.contains(line.id);
}

// For A on Monday, then B and C a minute apart on Tuesday from one sender, the rows are C, B,
// Tuesday, A, Monday, with B and A first in their runs. A day row follows its oldest line because
// later rows are drawn higher up.
void forRowsNewestFirst(const std::vector<const ChatLine*>& lines, const ChatAlbums& albums, const QSet<QString>& sentIds,
                        const ChatLine* before, const std::vector<qsizetype>& positions,
                        const std::function<void(const RowEntry&)>& take) {
    const bool checkAlbums = !albums.headOf.isEmpty();
    // Only lines with a file are ever album members.
    const auto hasRow = [&](qsizetype i) {
        const ChatLine* line = lines[size_t(i)];
        if (checkAlbums && line->attachment && albums.headOf.contains(line->id)) return false;
        return sentIds.isEmpty() || !sentIds.contains(line->id);
    };
    LocalDays days;
    qsizetype i = qsizetype(lines.size()) - 1;
    while (i >= 0 && !hasRow(i)) --i;
    QDate day = i >= 0 ? days.of(lines[size_t(i)]->at) : QDate();
    while (i >= 0) {
        // The line with a row just older than this one decides its day row and run.
        qsizetype older = i - 1;
        while (older >= 0 && !hasRow(older)) --older;
        // When the stretch runs out, `before` stands in as the older neighbour. If it falls on the
        // same day, no day row is made here, since that day's row belongs further up with the
        // older lines.
        const ChatLine* prev = older >= 0 ? lines[size_t(older)] : before;
        const QDate prevDay = prev ? days.of(prev->at) : QDate();
        const ChatLine* line = lines[size_t(i)];
        const qsizetype position = size_t(i) < positions.size() ? positions[size_t(i)] : -1;
        take(RowEntry{RowEntry::Kind::line, {}, !prev || !continuesRun(*prev, *line, day == prevDay), line, position});
        if (!prev || day != prevDay) take(RowEntry{RowEntry::Kind::day, day, true, nullptr, position});
        // The older line found above becomes the current one, along with its day, so folded and
        // already drawn lines are not scanned twice.
        i = older;
        day = prevDay;
    }
}

std::vector<RowEntry> arrangeStretch(const std::vector<const ChatLine*>& lines, const ChatAlbums& albums,
                                     const QSet<QString>& sentIds, const ChatLine* before,
                                     const std::vector<qsizetype>& positions) {
    std::vector<RowEntry> rows;
    // The extra eighth and two are only room for day rows and the earlier row; the list still
    // grows if there are more.
    rows.reserve(lines.size() + lines.size() / 8 + 2);
    forRowsNewestFirst(lines, albums, sentIds, before, positions, [&](const RowEntry& row) { rows.push_back(row); });
    return rows;
}

bool showsEarlierRow(const Conversation& conversation, bool searching, const std::optional<QString>& threadId) {
    return !conversation.fields().historyDone && !searching && !threadId;
}

ArrangedRows arrangeRows(const Conversation& conversation, const std::vector<const ChatLine*>& lines, bool searching,
                         const std::optional<QString>& threadId, const QSet<QString>& sentIds) {
    ArrangedRows arranged;
    arranged.albums = albumsOf(lines);
    // No older line is given, so the oldest line row always gets a day row above it. No places are
    // given either, so all rows here have position -1.
    arranged.rows = arrangeStretch(lines, arranged.albums, sentIds, nullptr);
    if (showsEarlierRow(conversation, searching, threadId)) {
        // Added last because the rows run newest first, which puts it at the top of the list.
        arranged.rows.push_back(RowEntry{RowEntry::Kind::earlier, {}, true, nullptr});
    }
    return arranged;
}

// The order of the tests decides the sentence: a search with real text comes first, then the
// member's own chats, even with a thread open. A search of only spaces falls through to the
// ordinary sentences.
QString emptyListText(const Conversation& conversation, const QString& name, const LineListState& state) {
    const QString trimmed = state.searchText.trimmed();
    if (state.searching && !trimmed.isEmpty()) {
        return QStringLiteral("Nothing here says \"") + trimmed + QStringLiteral("\".");
    }
    if (conversation.isHere()) return QStringLiteral("Notes to yourself. Kept on this device only, never sent.");
    if (conversation.isSelf()) return QStringLiteral("Send things to your other devices here.");
    if (!state.threadId) {
        if (conversation.groupId() >= 1) return QStringLiteral("No messages in ") + name + QStringLiteral(" yet.");
        return QStringLiteral("Say hello to ") + name + QStringLiteral(".");
    }
    return QStringLiteral("No messages in this thread yet.");
}

// Stricter than showsEarlierRow: the member's own chats are also ruled out here.
bool emptyListLoadsEarlier(const Conversation& conversation, const LineListState& state) {
    const bool own = conversation.isSelf() || conversation.isHere();
    return !conversation.fields().historyDone && !own && !state.searching && !state.threadId;
}

}  // namespace velto
