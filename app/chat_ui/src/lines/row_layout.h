#pragma once
// The layout of one row of the line list as a short list of drawn pieces and touch areas,
// worked out for a width: a day label, a notice, a call line, the "earlier" row or a chat
// bubble with its content, cards, foot and reactions. The view measures a row with it, paints
// it (row_painter.h) and finds what a click hit; nothing here is a widget.
#include "chat_ui/src/lines/bubble_words.h"
#include "chat_ui/src/lines/line_arrangement.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_colours.h"

#include <QFont>
#include <QPointer>
#include <QRectF>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPixmap;
class QTextLayout;
class QWidget;

namespace velto {

class BubbleMotion;
class TranscriptRows;
class LinePlayers;
class PictureLoader;

// What a touch on a part of a row asks for.
enum class RowAction {
    tap, menu, quote, reaction, react, pokeBack, acceptInvite, declineInvite, deleteMine, keepMine,
    openPicture, retryPicture, playVoice, playSound, saveFile, openFile, readShare, openMap, directions,
    loadEarlier, lookForKeys, callDetails, pick, openMember, editDelayed, sendDelayedNow, cancelDelayed,
    shareLocation,
    transcript,  // an action of a transcript's status line; the detail says which
};

struct HitArea {
    QRectF rect;
    RowAction action = RowAction::tap;
    QString lineId;   // the line the touch is for (a grid cell's own line)
    QString detail;   // the emoji of a reaction chip
    // What a screen reader reads for the area and its hint: a reaction chip's emoji and count,
    // and what a tap does when it can be tapped.
    QString label{};
    QString hint{};
};

struct RowPiece {
    // A widget piece is a live view that another feature made; the list keeps it over its place.
    enum class Kind { box, words, icon, picture, spinner, widget, member };
    Kind kind = Kind::box;
    QRectF rect;
    QColor fill, ink, border;
    double borderWidth = 0;
    // Top left, top right, bottom right, bottom left.
    std::array<double, 4> radii{};
    std::optional<QColor> shadow;
    QString text;       // words, the icon's name, or the cover of a picture
    QFont font;
    std::vector<bubble_words::Mark> marks;
    int maxLines = 0;   // 0: as many as the words need
    Qt::Alignment align = Qt::AlignLeft;
    QString lineId;     // a picture's line
    bool cover = true;  // a picture fills its box
    double opacity = 1;
    // Drawn only inside it: the content of a bubble that has not grown to its size yet.
    std::optional<QRectF> clip;
    std::optional<double> share;  // a spinner drawn as a ring filled this far, 0 to 1
    QPointer<QWidget> widget;
    qint64 userId = 0;  // a member piece's person: their picture, else their initials on `fill`
    // Words: their lines once painted, kept with the layout.
    mutable std::shared_ptr<QTextLayout> laidOut;
};

struct RowLayout {
    int height = 0;
    // A file or a shared conversation of the row is being fetched; a screen reader hears it.
    bool busy = false;
    std::vector<RowPiece> pieces;
    std::vector<HitArea> hits;
    // The row as last painted, while it is on screen: scrolling moves it without drawing it
    // again. It covers only the row's drawn pieces across, from `paintedLeft`: most rows are a
    // bubble on one side, and a narrow picture is quicker to fill and to draw.
    mutable std::shared_ptr<QPixmap> painted;
    mutable double paintedLeft = 0;

    // A bubble easing into its height: where its face, its tap and what lies under it stand in
    // the lists, the heights it eases to and how far what lies under it is moved now. Its
    // layout steps on in place while nothing else in it moves (bubble_layout.h).
    struct Easing {
        QString lineId;
        int width = 0;
        size_t face = 0;
        size_t faceHit = 0;
        size_t under = 0;
        size_t underHit = 0;
        double bubble = 0;
        int row = 0;
        double moved = 0;
        // A picked row's shade and touch area cover the row as laid out; it is laid out anew.
        bool inPlace = true;
    };
    std::optional<Easing> easing;

    // The stretch across the row, within [0, width), that its drawn pieces cover (widgets draw
    // themselves), with room for their smoothed edges; empty when nothing is drawn.
    std::pair<double, double> drawnSpan(double width) const;

    // The area a touch at the point is for; a secondary touch (long press, right click) finds
    // only the menu areas of grid cells and the reaction chips.
    const HitArea* hitAt(QPointF point, bool secondary = false) const;
};

// What the rows of one list look up beyond the line laid out: the other lines of the chat, the
// names and colours of its members, and the views other features add to a line. `near` is the
// place of the row laid out, where the look-up for another line starts (-1: none).
class RowSources {
public:
    virtual const ChatLine* lineById(const QString& lineId, qsizetype near) = 0;
    // The line a reply quotes, when it is still in the chat.
    virtual const ChatLine* original(const ChatReply& reply, qsizetype near) = 0;
    virtual QString authorOf(const ChatLine& line) = 0;
    virtual QString memberName(qint64 userId) = 0;
    // Asked only while the context says members have colours of their own.
    virtual std::optional<QColor> friendColour(qint64 userId) = 0;
    virtual bool isEdited(const ChatLine& line) = 0;
    // What other features add to a line: views under its content, and a card in place of its
    // words; none when nothing adds them.
    virtual std::vector<QWidget*> decorationsOf(const ChatLine& line) = 0;
    virtual QWidget* cardOf(const ChatLine& line) = 0;
    // The map preview drawn in a location's card, or none.
    virtual QWidget* mapOf(const ChatLine& line) = 0;
    // The recording card of an own voice note; asked only while the context has recording cards.
    virtual QWidget* recordingCardOf(const ChatLine& line) = 0;

protected:
    ~RowSources() = default;
};

// What every row of one list is laid out with.
struct RowContext {
    const Theme* theme = nullptr;
    const QWidget* widget = nullptr;  // for the text scale
    VeltoChatLook look;
    qint64 me = 0;
    const Conversation* conversation = nullptr;
    const LineListState* state = nullptr;
    QStringList terms;
    const ChatAlbums* albums = nullptr;
    // None lays a row out alone: no other line, name or added view is found for it.
    RowSources* sources = nullptr;
    qsizetype near = -1;  // the place of the row laid out, for `sources`
    QString chatName;
    PictureLoader* pictures = nullptr;
    Timestamp now;
    double windowWidth = 0;
    bool callDetails = false;  // a call line's details can be opened
    bool openMember = false;   // a sender's picture or name opens the member
    bool shareLocation = false;  // a location request can be answered with the member's location
    bool friendColours = false;  // members are drawn in colours of their own
    bool recordingCards = false;  // own voice notes in the member's own chats show as recording cards
    // Transcripts written on this device and shared ones; none leaves their status lines out.
    TranscriptRows* transcripts = nullptr;
    // The players of video lines and voice notes; none draws them as tiles to open.
    LinePlayers* players = nullptr;
    // The bubbles' frames and the chips' rising counts as they are now; none draws their ends.
    BubbleMotion* motion = nullptr;
};

RowLayout layoutRow(const RowEntry& row, const RowContext& context, int width);

}  // namespace velto
