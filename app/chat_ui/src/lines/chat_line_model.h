#pragma once
// The rows of one open conversation as an item model: the engine's conversation, filtered by
// the page's search and thread, arranged into day rows, runs and albums.
//
// A change of the chat is nearly always at its end (a line comes in, a tick or a reaction
// changes a recent line), so the model finds the first line that differs from the rows shown
// and arranges again only from there: the newest rows are compared and announced, and the
// older ones are kept as they are. A chat opens with its newest rows only; the older ones are
// arranged a stretch at a time, when the view reaches them or the loop is idle, and their
// albums are found with them. Rows keep their lines' places in the conversation, newest first,
// so a line's row is found by its place.
//
// A jump far back arranges only the rows around the line it goes to: the lines between those
// rows and the newest ones wait in a gap, which fills from whichever end the view nears, and
// while the loop is idle from its older end, by turns with the older lines under the rows of
// the jump. A later jump into a long gap splits it around its
// line in the same way, and rows arranged anew while the view reads far back (a search typed
// there) are arranged only around the view's place, with the view kept on it.
//
// A search reads the lines against its words lazily as well: a key reads only as many lines as
// the rows about to be seen need, outwards from the view's place, and the lines not read yet
// wait in the gaps and among the older lines, read a slice at a time as the view nears them or
// the loop is idle. What each word found is kept, so a longer word reads only the lines the
// shorter one found, and a key taken back goes on with what its word found before. A jump while
// the search reads reads only around its line, and the lines shown around each match are read
// the same way, each by the matches next to it.
#include "chat_ui/src/lines/arranged_lines.h"
#include "chat_ui/src/lines/line_gaps.h"
#include "chat_ui/src/lines/line_lookup.h"

#include <QObject>
#include <memory>
#include <optional>

namespace velto {

class VeltoChat;

// Where the list's view stands, which the model reads and keeps while it arranges rows anew.
class LineViewPlace {
public:
    // The row at the view's bottom, how far that row's bottom lies below the view's, and the
    // current row.
    struct Place {
        int row = -1;
        double offset = 0;
        int current = -1;
    };
    // Whether the view shows the newest rows. A new search or thread then starts its rows
    // afresh, as a chat opens, rather than comparing them with every row shown before.
    virtual bool followsNewest() = 0;
    // Rows arranged anew while the view reads far up are arranged only around its place, and
    // the view kept on it.
    virtual Place place() = 0;
    virtual void keepPlace(const Place& place) = 0;

protected:
    ~LineViewPlace() = default;
};

class ChatLineModel : public QObject, private LineRowsSource {
    Q_OBJECT
public:
    // `view` is where the list's view stands; without one every arrangement is a whole one.
    ChatLineModel(VeltoChat& chat, QString key, LineListState& state, LineViewPlace* view = nullptr, QObject* parent = nullptr);

    QAbstractItemModel* model() { return &rows_.rows; }
    int rowCount() const { return rows_.rowCount(); }
    const RowEntry& row(int index) const { return rows_.rows.at(index).entry; }
    // The conversation the rows were built from; none while the engine has no such chat.
    const Conversation* conversation() const { return shown_ ? &*shown_ : nullptr; }
    const ChatAlbums& albums() const { return rows_.albums; }
    const QString& key() const { return key_; }
    // Any line of the conversation, shown or not. `near`, when known, is the place of a line
    // it is likely close to (the row being drawn): lines around it are looked at first.
    const ChatLine* lineById(const QString& lineId, qsizetype near = -1) const { return index_.lineById(lineId, near); }
    // The line a reply quotes, when it is still on this device.
    const ChatLine* original(const ChatReply& reply, qsizetype near = -1) const { return index_.original(reply, near); }
    // The row of a shown line (albums: its head), or -1. Arranges the older rows first when
    // the line is among them.
    int rowOfLine(const QString& lineId);
    // The earliest future expiry among the lines, for the list's next redraw.
    std::optional<Timestamp> nextExpiry() const { return nextExpiry_; }
    // Whether every line's place is known, so a jump anywhere finds its line at once.
    bool placesKnown() const { return index_.placesKnown(); }
    QStringList terms() const { return terms_; }

    // Reads the conversation again and announces what changed; the list calls it on every
    // change of the chat or of the page state.
    void refresh();
    // Whether older rows are still to be arranged, and arranging the next stretch of them.
    bool hasOlder() const override { return gaps_.hasOlder(); }
    // Whether the search still has lines to read: until then no match found is not the last word.
    bool looking() const { return gaps_.looking(); }
    void arrangeOlder() override { gaps_.arrangeOlder(); }
    // Arranges every row still missing: the older ones and any gap.
    void arrangeAllOlder() { gaps_.arrangeAllOlder(); }
    // The row just older than the rows missing after a jump far back, or -1 when none are.
    int gapRow() const { return gaps_.gapRow(); }
    // Arranges the missing rows within `reach` rows of `row` (the view's bottom row), so the
    // view never draws across the gap.
    void arrangeNear(int row, int reach) { gaps_.arrangeNear(row, reach); }
    using Place = LineViewPlace::Place;

signals:
    void arranged();

private:
    QString rowText(const LineRowItem& item) const override;
    // What the rows were arranged under, besides the lines.
    struct Inputs {
        bool searching = false;
        std::optional<QString> threadId;
        SearchView view = SearchView::only;
        QStringList terms;
        QSet<QString> sentIds;
        bool operator==(const Inputs&) const = default;
    };
    Inputs inputsNow() const;
    // Where the rows stop matching the lines of `next`, when only its newest lines changed.
    std::optional<qsizetype> changedFrom(const Conversation& next, const Inputs& inputs, Timestamp now) const;
    // Whether a line is shown under the inputs the rows were arranged with (no context view).
    bool shownNow(const Conversation& conversation, const ChatLine& line, qsizetype position, Timestamp now) const;
    void rearrangeFrom(qsizetype start, Conversation next, Timestamp now);
    void arrangeAll(Conversation next, Timestamp now, bool afresh);

    // Arranges the rows around the line of the view's place when it is far from the newest
    // rows, as a jump far back does, and keeps the view there. False when it is not far.
    bool arrangeAroundPlace(Unarranged& visible, Conversation& next, Budget& budget);
    // The candidate a stretch under the view's place starts at: as far under it as the older
    // lines' stretches reach (with the view at the newest rows, under the opening rows).
    qsizetype placeFloor() const;
    void changedRows();

    VeltoChat& chat_;
    LineViewPlace* view_;
    QString key_;
    LineListState& state_;
    std::optional<Conversation> shown_;
    LineLookup index_;
    Inputs inputs_;
    QStringList terms_;
    std::optional<Timestamp> nextExpiry_;
    ArrangedLines rows_;
    LineSearch search_;
    LineGaps gaps_;
    // What the search found in the lines that changed at the end of the chat while it was open.
    mutable SearchTexts searchTexts_;
};

// The text a screen reader reads for a row: who, what (every file of an album), when and, for my
// lines, how far it got.
QString rowAccessibleText(const RowEntry& row, const Conversation* conversation, const QString& author,
                          const std::vector<ChatLine>& album = {});
// How far one of my lines got, in the words its bubble shows; empty for their lines.
QString lineStateWords(const ChatLine& line);

}  // namespace velto
