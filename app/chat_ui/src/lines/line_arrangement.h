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
#include <optional>
#include <vector>

namespace velto {

// How the list treats search matches, in the order of its chips.
enum class SearchView { only, context, highlight };
QString searchViewLabel(SearchView view);

// The page state the line list reads and changes. It joins the page's own state record later;
// the names are the page's.
struct LineListState {
    bool searching = false;
    QString searchText;
    SearchView searchView = SearchView::only;
    std::optional<QString> threadId;
    QString highlighted;
    QSet<QString> revealing;
    bool answering = false;
    bool loadingEarlier = false;
    std::optional<QSet<QString>> picked;
};

// One row of the list. Line rows point into the conversation the rows were built from, which
// the caller keeps alive as long as the rows.
struct RowEntry {
    enum class Kind { day, line, earlier };
    Kind kind = Kind::line;
    QDate day;
    bool first = true;
    const ChatLine* line = nullptr;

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
// Whether b (the later line) continues the run of a.
bool sameRun(const ChatLine& a, const ChatLine& b);

// The lines to show, in conversation order, and the earliest future expiry among all lines.
struct VisibleLines {
    std::vector<const ChatLine*> lines;
    std::optional<Timestamp> nextExpiry;
};
VisibleLines visibleLines(const Conversation& conversation, Timestamp now, const QStringList& terms,
                          const std::optional<QString>& threadId, SearchView view);

// The rows of the visible lines; `sentIds` are lines a send in progress already drew.
ArrangedRows arrangeRows(const Conversation& conversation, const std::vector<const ChatLine*>& lines, bool searching,
                         const std::optional<QString>& threadId, const QSet<QString>& sentIds = {});

// The sentence the list shows while no line is visible.
QString emptyListText(const Conversation& conversation, const QString& name, const LineListState& state);
// Whether the empty list offers "Load earlier messages".
bool emptyListLoadsEarlier(const Conversation& conversation, const LineListState& state);

}  // namespace velto
