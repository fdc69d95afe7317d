#pragma once
// How the conversation page turns one chat (or one thread of it) into the rows of its line
// list: which lines are visible under the search, where the day rows go, which lines begin a
// run, and which album members fold into their head's row. Plain functions over the lines,
// tested without widgets; the line model calls them on every change of the chat.
#include "chat_simple/src/models/chat_albums.h"
#include "chat_simple/src/models/conversation.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

// How the list treats search matches, in the order of its chips.
enum class SearchView { only, context, highlight };
QString searchViewLabel(SearchView view);

// What the page that holds the line list keeps back from its rows.
class LineListHolds {
public:
    // Whether a line's bubble keeps its pictures back until a request of theirs is answered
    // (its card says how).
    virtual bool withholdsMedia(const ChatLine& line) const = 0;
    // The lines that sends in progress already became and still draw in their own bubbles,
    // which the list leaves out until the send ends.
    virtual QSet<QString> sentLines() const = 0;

protected:
    ~LineListHolds() = default;
};

// The page state the line list reads and changes. It joins the page's own state record later;
// the names are the page's.
struct LineListState {
    bool searching = false;
    QString searchText;
    SearchView searchView = SearchView::only;
    std::optional<QString> threadId;
    QString highlighted;
    QSet<QString> revealing;
    // The file and shared-conversation rows whose fetch runs, by line id, with the number of
    // that run. A row keeps it only while it is on screen: one that comes back starts anew.
    QHash<QString, int> busyFiles;
    bool answering = false;
    bool loadingEarlier = false;
    // The keys of locked lines are being looked for on the member's other devices.
    bool lookingForKeys = false;
    std::optional<QSet<QString>> picked;
    // Set by the page that holds the list; none holds nothing back.
    const LineListHolds* holds = nullptr;
};

// One row of the list. Line rows point into the conversation the rows were built from, which
// the caller keeps alive as long as the rows.
struct RowEntry {
    enum class Kind { day, line, earlier };
    Kind kind = Kind::line;
    QDate day;
    bool first = true;
    const ChatLine* line = nullptr;
    // Where the row's line sits in the conversation (a day row: the line under it); -1 when
    // not known or for the earlier row.
    qsizetype position = -1;

    // Unique within one arrangement and kept while the row's item lives.
    QString key() const;
};

struct ArrangedRows {
    // Newest first: position 0 is drawn at the bottom.
    std::vector<RowEntry> rows;
    ChatAlbums albums;
};

// The search text in lower case, split on white space; empty when not searching.
QStringList searchTerms(bool searching, const QString& text);
// Every term occurs in the line's text or transcript, ignoring case; false for no terms.
bool matchesTerms(const ChatLine& line, const QStringList& terms);
// Whether every line the terms `now` match is matched by the terms `before` too: each earlier
// term lies within a term of now.
bool searchNarrows(const QStringList& before, const QStringList& now);
// What the search found per line, kept while the line's words stay the same, so a term that
// grows by a key only rechecks the lines that matched before. Lines are known by their place in
// the conversation and by where they are stored: the conversations of one chat share the storage
// of lines that did not change, and a changed line is stored anew (or, edited in place, has words
// of other storage), so it is read again. Words in plain ASCII are searched where they are,
// ignoring the case of their letters; other words are lowered once and the copy kept. The line
// model keeps one for the lines that change at the end of its chat while a search is open.
class SearchTexts {
public:
    // Every term occurs in the line's text or transcript, ignoring case; false for no terms.
    // Finds what matchesTerms finds.
    bool matches(const ChatLine& line, qsizetype position, const QStringList& terms);
    // The conversation now holds that many lines: entries past them go.
    void expect(qsizetype lines);

private:
    struct Entry {
        const ChatLine* line = nullptr;
        // The words the entry was made from: held, so their storage stays theirs, and compared
        // by storage to tell a changed line at once.
        QString text;
        QString transcript;
        quint32 search = 0;   // the search its match was found for
        bool ascii = false;
        bool matched = false;
    };
    Entry& entryOf(const ChatLine& line, qsizetype position);
    bool search(const Entry& entry, qsizetype position) const;
    void startSearch(const QStringList& terms);

    QHash<qsizetype, Entry> entries_;
    // The lowered words of lines beyond ASCII, by place.
    QHash<qsizetype, QString> lowered_;
    QStringList terms_;
    quint32 search_ = 0;
    // Whatever the current terms match, the previous ones matched too.
    bool narrowing_ = false;
};

// Whether b (the later line) continues the run of a.
bool sameRun(const ChatLine& a, const ChatLine& b);

// The lines to show, in conversation order, and the earliest future expiry among all lines.
struct VisibleLines {
    std::vector<const ChatLine*> lines;
    // Each line's place in the conversation.
    std::vector<qsizetype> positions;
    std::optional<Timestamp> nextExpiry;
    // Some line with a file is added to an album elsewhere in the chat, so albums can reach
    // across any stretch of the lines.
    bool addsToAlbums = false;
};
VisibleLines visibleLines(const Conversation& conversation, Timestamp now, const QStringList& terms,
                          const std::optional<QString>& threadId, SearchView view);
// Adds the lines from the place `from` on that are shown before any search, and what they tell
// of the next expiry and albums.
void addShownLines(VisibleLines& shown, const Conversation& conversation, qsizetype from, Timestamp now,
                   const std::optional<QString>& threadId);
// Whether a line is shown before any search: not expired, and in the open thread (or in none
// that a member made).
bool shownBeforeSearch(const Conversation& conversation, const ChatLine& line, Timestamp now,
                       const std::optional<QString>& threadId);

// The albums of the visible lines, in conversation order.
ChatAlbums albumsOf(const std::vector<const ChatLine*>& lines);
// Whether a line gets a row of its own: no album member but the head, and no line that a send
// in progress already draws.
bool hasOwnRow(const ChatLine& line, const ChatAlbums& albums, const QSet<QString>& sentIds);
// Hands over the rows of a stretch of visible lines (given in conversation order) newest first,
// as arrangeStretch returns them.
void forRowsNewestFirst(const std::vector<const ChatLine*>& lines, const ChatAlbums& albums, const QSet<QString>& sentIds,
                        const ChatLine* before, const std::vector<qsizetype>& positions,
                        const std::function<void(const RowEntry&)>& take);
// The rows of a stretch of visible lines in conversation order, newest first. `before` is the
// line of the row just older than the stretch (none at the start of the chat): it decides the
// first line's day row and run. `positions`, when given, are the lines' places in the
// conversation, kept on their rows (a day row takes its line's).
std::vector<RowEntry> arrangeStretch(const std::vector<const ChatLine*>& lines, const ChatAlbums& albums,
                                     const QSet<QString>& sentIds, const ChatLine* before,
                                     const std::vector<qsizetype>& positions = {});
// Whether the topmost row offers older lines.
bool showsEarlierRow(const Conversation& conversation, bool searching, const std::optional<QString>& threadId);

// The rows of the visible lines; `sentIds` are lines a send in progress already drew.
ArrangedRows arrangeRows(const Conversation& conversation, const std::vector<const ChatLine*>& lines, bool searching,
                         const std::optional<QString>& threadId, const QSet<QString>& sentIds = {});

// The sentence the list shows while no line is visible.
QString emptyListText(const Conversation& conversation, const QString& name, const LineListState& state);
// Whether the empty list offers "Load earlier messages".
bool emptyListLoadsEarlier(const Conversation& conversation, const LineListState& state);

}  // namespace velto
