/*
 * Paints the rows of the chats list and turns presses on a row's menu button and picture into
 * signals. paint gathers a row's words, writes all that the drawing depends on into a key, and
 * copies the picture kept under that key or has paintRow draw the row. The boxes of the picture
 * and buttons come from shared functions, so that what is painted and what takes a press agree.
 * Kept pictures are dropped when blocks or people's pictures change, as the key does not hold
 * those pictures.
 */
#include "chat_ui/src/chats/chats_row_delegate.h"

#include "account/src/services/blocked_members.h"
#include "chat_ui/src/chats/chats_colours.h"
#include "chat_ui/src/chats/chats_list_model.h"
#include "chat_ui/src/chats/chats_row_quick_actions.h"
#include "chat_ui/src/chats/chats_row_words.h"
#include "members/src/member_initials.h"
#include "members/src/member_pictures.h"
#include "members/src/ui/avatar_painting.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/theme.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/listed_pictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <type_traits>

namespace velto {

namespace {

constexpr int kPad = 12;
constexpr int kAvatar = 40;
constexpr int kMark = 18;
constexpr int kMenuButton = 40;
constexpr int kSubMenuButton = 30;
constexpr int kChatIcon = 24;

bool indented(ChatsRowKind kind) { return kind == ChatsRowKind::thread || kind == ChatsRowKind::threadsLink; }

// The pill is 20 high and at least 20 wide with corners of 10, so a single digit stands in a
// circle and longer counts stretch it to the left. A count of 99 is written out, 100 becomes
// "99+".
void paintBadge(QPainter& painter, const QRect& box, int count, const ColorScheme& scheme) {
    const QString text = count > 99 ? QStringLiteral("99+") : QString::number(count);
    QFont font = painter.font();
    font.setBold(true);
    // This scales the font the painter already holds. paintTrailing has set that to 0.85 of the
    // row's font, so the count comes out at about 0.72 of it; a new caller that leaves another
    // font set gets another size.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter.setFont(font);
    const int width = std::max(20, QFontMetrics(font).horizontalAdvance(text) + 10);
    const QRect pill(box.right() - width, box.top(), width, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.primary);
    painter.drawRoundedRect(pill, 10, 10);
    painter.setPen(scheme.onPrimary);
    painter.drawText(pill, Qt::AlignCenter, text);
}

// The picture, icon or mark that leads a row.
void paintLeading(QPainter& painter, const QRect& disc, ChatsRowKind kind, const ChatsRowWords& words, const Theme& theme) {
    const ColorScheme& scheme = theme.scheme;
    const double pixelRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    switch (kind) {
    // Neither kind has a disc: a threads link shows its fold mark instead, which paintTitleLine
    // draws within the title line.
    case ChatsRowKind::threadsLink:
    case ChatsRowKind::startHeading:
        return;
    case ChatsRowKind::circle:
        ListedPictures::instance().paintCircle(painter, disc, words.circleId, scheme, pixelRatio);
        return;
    case ChatsRowKind::thread:
    case ChatsRowKind::chat:
        if (kind == ChatsRowKind::thread || words.group) {
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(scheme.primaryContainer.value_or(scheme.primary));
            painter.drawEllipse(disc);
            painter.restore();
            // The icon keeps 22% of the disc free on each side: 8.8 points of a 40 point disc,
            // which leaves an icon of 22.4.
            const double inset = disc.width() * 0.22;
            VeltoIcons::paint(painter, QRectF(disc).adjusted(inset, inset, -inset, -inset),
                              kind == ChatsRowKind::thread ? QStringLiteral("tag") : QStringLiteral("group"),
                              scheme.onPrimaryContainer.value_or(scheme.onPrimary));
            return;
        }
        break;
    case ChatsRowKind::yourself:
    case ChatsRowKind::friendRow:
        break;
    }
    // Chats with one person, Yourself and friend rows come down to here. Without a user id there
    // is no picture to ask for, so the initials are drawn on the chat's own colour, or on the
    // theme's primary one.
    if (words.userId > 0) {
        ListedPictures::instance().paintMemberWithStatus(painter, disc, words.userId, words.initialsOf, theme, pixelRatio);
        return;
    }
    avatar::paintInitialsDisc(painter, disc, memberInitials(words.initialsOf), words.colour.value_or(scheme.primary));
}

// "Draft: " and the saved count in red and bold, the text itself as the other lines are.
void paintDraftLine(QPainter& painter, const QRect& line, const std::vector<ChatsRowRun>& runs, const QFont& font,
                    const QColor& ink) {
    QFont marked = font;
    marked.setBold(true);
    int left = line.left();
    // The runs are set one after another, each measured in the font it is drawn in, since bold
    // text is wider and would otherwise run into the next.
    for (const ChatsRowRun& run : runs) {
        const int room = line.right() - left;
        if (room <= 0) break;
        const QFontMetrics metrics(run.marked ? marked : font);
        const QString shown = metrics.elidedText(run.text, Qt::ElideRight, room);
        painter.setFont(run.marked ? marked : font);
        painter.setPen(run.marked ? chats_colours::draft : ink);
        painter.drawText(QRect(left, line.top(), room, line.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        left += metrics.horizontalAdvance(shown);
        // A run that was cut short ends the line; a further run would stand after the ellipsis.
        if (shown != run.text) break;
    }
}

}  // namespace

// Painting and the press test both take the box from here. A full row's picture starts 12 from the
// left and is 40 wide, so its middle is at 32. An indented row starts at 12 + 20 + 12 = 44 with a
// side of 28, which leaves the joining line at 32 clear to its left.
QRect ChatsRowDelegate::pictureBox(const QRect& box, ChatsRowKind kind) {
    int left = box.left() + kPad;
    if (indented(kind)) left += kAvatar / 2 + kPad;
    const int side = indented(kind) ? 28 : kAvatar;
    return {left, box.center().y() - side / 2, side, side};
}

ChatsRowDelegate::ChatsRowDelegate(const ChatsListModel& model, QWidget* view)
    : QStyledItemDelegate(view), model_(model), view_(view) {
    // Blocks change the pill, and pictures arriving or decoded the picture that leads a row:
    // the rows are painted again.
    const auto forget = [this] {
        // All rows go, as a key does not tell whose picture a row shows. The counter lets paint
        // notice that this ran while it was in the middle of drawing a row.
        painted_.clear();
        paintedOnce_.clear();
        ++forgotten_;
    };
    connect(&BlockedMembers::instance(), &BlockedMembers::changed, this, forget);
    connect(&ListedPictures::instance(), &ListedPictures::changed, this, forget);
}

// Gives a null box for kinds without a menu. Such a box contains no point, so editorEvent needs no
// test of its own, while the layout functions ask isNull. In a row 360 wide from 0 the button of a
// chat starts at 359 - 6 - 40 = 313, that of a thread at 323.
QRect ChatsRowDelegate::menuButton(const QRect& box, int row) const {
    const ChatsRowKind kind = model_.rowAt(row).kind;
    if (kind != ChatsRowKind::chat && kind != ChatsRowKind::thread && kind != ChatsRowKind::yourself) return {};
    const int side = kind == ChatsRowKind::thread ? kSubMenuButton : kMenuButton;
    return {box.right() - kPad / 2 - side, box.center().y() - side / 2, side, side};
}

// Stands 4 before the menu button, or before the row's end where there is none. With the menu at
// 313 and a button 40 wide, the left edge is at 313 - 4 - 40 = 269. paintTrailing lays the time
// and the words out around this same box.
QRect ChatsRowDelegate::quickActionsButton(const QRect& box, int row, QSize size) const {
    const QRect menu = menuButton(box, row);
    const int right = (menu.isNull() ? box.right() : menu.left()) - 4;
    // A full row has room for the time under the button; a thread row centres it.
    const int top = model_.rowAt(row).kind == ChatsRowKind::thread ? box.center().y() - size.height() / 2 : box.top() + 2;
    return {right - size.width(), top, size.width(), size.height()};
}

bool ChatsRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    // Qt sends a double click in place of the second press, so it has to count as a press too, or
    // the flags below would still tell of the first one.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press || event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool onButton =
            mouse->button() == Qt::LeftButton && menuButton(option.rect, index.row()).contains(mouse->position().toPoint());
        // Set on each press, also to false, so that a press begun elsewhere and let go over the
        // button does not open the menu. The signal waits for the release, and returning true
        // tells the view that the event was dealt with here.
        if (press) pressOnButton_ = onButton;
        if (onButton) {
            if (event->type() == QEvent::MouseButtonRelease && pressOnButton_) emit menuPressed(index.row());
            return true;
        }
        const ChatsRowKind kind = model_.rowAt(index.row()).kind;
        // The kind alone is asked, so a group's chat row passes as well, and whatever is connected
        // to picturePressed gets such rows too.
        const bool person = kind == ChatsRowKind::chat || kind == ChatsRowKind::friendRow || kind == ChatsRowKind::yourself;
        const bool onPicture = mouse->button() == Qt::LeftButton && person &&
                               pictureBox(option.rect, kind).contains(mouse->position().toPoint());
        if (press) pressOnPicture_ = onPicture;
        if (onPicture) {
            if (event->type() == QEvent::MouseButtonRelease && pressOnPicture_) emit picturePressed(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Heights follow from the kind alone, so sizeHint need not work out a row's words to lay out a
// long list.
int ChatsRowDelegate::heightOf(ChatsRowKind kind) {
    return kind == ChatsRowKind::startHeading ? headingHeight : indented(kind) ? subRowHeight : rowHeight;
}

QSize ChatsRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {option.rect.width(), heightOf(model_.rowAt(index.row()).kind)};
}

namespace {

// Writes the parts of a key one after another, none mistakable for another: numbers at their
// full width, texts after their length.
class KeyWriter {
public:
    // Holds a reference to the array, which must outlive the writer.
    explicit KeyWriter(QByteArray& out) : out_(out) {}
    template <typename Number>
        requires std::is_arithmetic_v<Number>
    KeyWriter& operator<<(Number value) {
        // The bytes are copied as they lie in memory, so a key has meaning within the running
        // process and is not fit for storing. How many bytes a value takes follows from its type.
        out_.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    // Without the length, "ab" followed by "c" would give the same bytes as "a" followed by "bc",
    // and one row could be shown with another's picture.
    KeyWriter& operator<<(const QString& text) {
        *this << qint64(text.size());
        out_.append(reinterpret_cast<const char*>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
        return *this;
    }

private:
    QByteArray& out_;
};

// Whether what leads the row may be kept in its picture. Pictures arriving or decoded are told
// (the kept rows are dropped then), but a member's picture that is not known and fresh is asked
// for again as it is drawn, so that one is drawn each time.
bool leadingKeepable(ChatsRowKind kind, const ChatsRowWords& words) {
    // Threads, groups and circles may be kept whatever they show. So may a member row without a
    // user id, since it draws initials and asks for no picture.
    const bool member = (kind == ChatsRowKind::chat && !words.group) || kind == ChatsRowKind::yourself || kind == ChatsRowKind::friendRow;
    return !member || words.userId <= 0 || MemberPictures::instance().known(words.userId);
}

// Everything a row's picture is drawn from, besides the pictures of people and circles; with
// `leading`, the colour a member's initials are drawn in too, which its hook may change unannounced.
QByteArray paintedKey(const ChatsRow& row, const ChatsRowWords& words, const QStyleOptionViewItem& option,
                      const std::optional<QSize>& quick, const Theme& theme, const QColor& base, double pixelRatio,
                      const QString& fontKey, bool leading) {
    QByteArray key;
    key.reserve(512);
    KeyWriter out(key);
    // A field of the words that paintRow comes to draw must be written here as well, or a row
    // keeps its old picture when just that field changes. A missing colour is written as -1 in 64
    // bits, which no colour can equal, as rgba fills 32 bits without a sign.
    out << int(row.kind) << words.title << words.subtitle << words.draft << words.bold << words.when << words.unseen
        << words.userId << words.initialsOf << (words.colour ? qint64(words.colour->rgba()) : qint64(-1)) << words.blocked
        << words.titleNote << words.circleId << words.group << words.chatIcon << words.open;
    // The count goes before the entries, so that the end of the marks cannot be taken for the
    // start of the draft's runs.
    out << qint64(words.marks.size());
    for (const ChatsRowMark& mark : words.marks) out << mark.icon << mark.colour.rgba();
    out << qint64(words.draftRuns.size());
    for (const ChatsRowRun& run : words.draftRuns) out << run.text << run.marked;
    // The size is written but not the position, so a row that merely scrolled finds its picture
    // again. Of the state just the two flags that paintRow looks at are taken; a change of focus,
    // for one, makes no new picture.
    out << option.rect.width() << option.rect.height() << int(option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
        << (quick ? quick->width() : -1) << (quick ? quick->height() : -1) << pixelRatio << base.rgba()
        << reinterpret_cast<quintptr>(&theme) << theme.scheme.onSurface.rgba() << theme.scheme.primary.rgba() << fontKey;
    out << leading;
    if (leading) {
        const ColorScheme& scheme = theme.scheme;
        const auto colour = [](const std::optional<QColor>& given) { return given ? qint64(given->rgba()) : qint64(-1); };
        out << scheme.dark << scheme.onPrimary.rgba() << colour(scheme.primaryContainer) << colour(scheme.onPrimaryContainer);
        // The hook is asked on each paint that builds such a key, so a new colour gives a new key
        // and the row is drawn afresh without any notice.
        if (words.userId > 0 && MemberPicture::hooks.personColour) out << colour(MemberPicture::hooks.personColour(words.userId));
    }
    return key;
}

}  // namespace

// Ends in one of two ways: the row is drawn straight onto the list, leading picture included, or a
// kept picture is copied and the leading picture drawn over it where it may not be kept.
void ChatsRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ChatsRow& row = model_.rowAt(index.row());
    const ChatsRowWords words = chatsRowWords(model_, row, view_);
    const std::optional<QSize> quick = quickActions_ ? quickActions_->buttonOn(index.row()) : std::nullopt;
    const double pixelRatio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QColor base = option.palette.color(QPalette::Base);
    const Theme& theme = Theme::of(view_);
    // A kept picture is filled with the list's ground first, which must be opaque to stand in for
    // what lies beneath. With a ground that lets something through, or a row without an area, the
    // row is drawn directly.
    if (option.rect.isEmpty() || !base.isValid() || base.alpha() < 255) {
        paintRow(painter, option, index.row(), words, quick, true);
        return;
    }
    // The row is drawn once on the list's own ground, which it covers whole, and kept, with what
    // leads it when that may be kept.
    if (!keyedFont_ || !(*keyedFont_ == option.font)) {
        keyedFont_ = option.font;
        fontKey_ = option.font.key();
    }
    const bool leading = leadingKeepable(row.kind, words);
    const QByteArray key = paintedKey(row, words, option, quick, theme, base, pixelRatio, fontKey_, leading);
    // The cache owns what this points to, and dropping the kept rows deletes it, so the pointer
    // must not be used after anything that may call forget.
    const QPixmap* kept = painted_.object(key);
    if (!kept) {
        // A row is kept from its second paint on while a search passes by, so that its rows are not.
        const size_t hash = qHash(key);
        if (!keepAtFirstPaint_ && !paintedOnce_.contains(hash)) {
            if (paintedOnce_.size() > 4096) paintedOnce_.clear();
            paintedOnce_.insert(hash);
            paintRow(painter, option, index.row(), words, quick, true);
            return;
        }
        // Made in device pixels and told its ratio, so that drawing goes on in points: a row of
        // 360 by 60 at a ratio of 1.5 takes 540 by 90 pixels.
        auto* picture = new QPixmap(option.rect.size() * pixelRatio);
        picture->setDevicePixelRatio(pixelRatio);
        picture->fill(base);
        const quint64 forgottenBefore = forgotten_;
        {
            QPainter onPicture(picture);
            // paintRow works in the list's coordinates. A row whose top is at 600 is moved up by
            // 600, so that it lands at the top of its picture.
            onPicture.translate(-option.rect.topLeft());
            paintRow(&onPicture, option, index.row(), words, quick, leading);
        }
        if (forgotten_ != forgottenBefore) {
            // Drawing the picture in front set a change going (a picture decoded at once): what
            // was drawn is shown, not kept, and the repaint that follows draws it again.
            painter->drawPixmap(option.rect.topLeft(), *picture);
            // The picture was not handed to the cache, so it is still ours to delete.
            delete picture;
            if (!leading) paintLeadingOver(painter, option, row.kind, words, theme);
            return;
        }
        const QSize sight = view_->size() * pixelRatio;
        // The cost is counted in pixels and the limit is one and a half times the view. For a view
        // of 400 by 800 at a ratio of 2 that is 800 * 1600 * 3 / 2 = 1,920,000, room for 20 rows
        // of 400 by 60, which cost 96,000 each. The limit is set at each insert because the view
        // may have been resized, and is at least 1 for a view without a size.
        painted_.setMaxCost(std::max(1, sight.width() * sight.height() * 3 / 2));
        kept = picture;
        // insert takes the picture over in either case: when its cost is above the whole limit it
        // deletes it and gives false. kept then points to nothing, so the row is drawn directly.
        if (!painted_.insert(key, picture, picture->width() * picture->height())) {
            paintRow(painter, option, index.row(), words, quick, true);
            return;
        }
    }
    // The copy comes first, as it covers the row's whole box and would hide a leading picture
    // drawn before it. Drawing that picture may also drop the kept rows, after which kept is no
    // longer valid.
    painter->drawPixmap(option.rect.topLeft(), *kept);
    if (!leading) paintLeadingOver(painter, option, row.kind, words, theme);
}

// Runs outside paintRow, on the list's own painter, so it turns on smoothing itself and puts the
// painter back as it was for the next row.
void ChatsRowDelegate::paintLeadingOver(QPainter* painter, const QStyleOptionViewItem& option, ChatsRowKind kind,
                                        const ChatsRowWords& words, const Theme& theme) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintLeading(*painter, pictureBox(option.rect, kind), kind, words, theme);
    painter->restore();
}

namespace {

// Set at the bottom of its box, close to the rows it heads.
void paintHeading(QPainter& painter, const QStyleOptionViewItem& option, const QString& title, const QColor& muted) {
    QFont font = option.font;
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(muted);
    painter.drawText(option.rect.adjusted(kPad + 4, 0, -kPad, 0), Qt::AlignBottom | Qt::AlignLeft, title);
}

// The name, with a threads link's fold before it and the blocked pill, the marks and the title
// note after it; gives the line's bottom.
int paintTitleLine(QPainter& painter, const QStyleOptionViewItem& option, ChatsRowKind kind, const ChatsRowWords& words,
                   const QRect& text, const ColorScheme& scheme) {
    QFont title = option.font;
    title.setBold(true);
    const QFontMetrics titleMetrics(title);
    // A name without a line under it is centred in the row; otherwise it starts at the top of the
    // words' box.
    const int titleTop = words.subtitle.isEmpty() ? option.rect.center().y() - titleMetrics.height() / 2 : text.top();
    int titleLeft = text.left();
    int titleWidth = text.width();
    if (kind == ChatsRowKind::threadsLink) {
        const QRectF fold(titleLeft, titleTop + (titleMetrics.height() - kMark) / 2.0, kMark, kMark);
        VeltoIcons::paint(painter, fold, words.open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), scheme.primary);
        // The fold takes 18 + 4 = 22 points from the front, and the width shrinks by as much so
        // that the line's right end stays where it was.
        titleLeft += kMark + 4;
        titleWidth = std::max(0, titleWidth - kMark - 4);
    }
    painter.setFont(title);
    painter.setPen(words.colour.value_or(kind == ChatsRowKind::threadsLink ? scheme.primary : scheme.onSurface));
    // The blocked pill and the marks stand right after the name, which gives way to them.
    QFont pillFont = option.font;
    pillFont.setPointSizeF(pillFont.pointSizeF() * 0.8);
    const int pillWidth = ListedPictures::blockedPillWidth(words.blocked, pillFont);
    // Each mark takes 20, and the pill its width and 4 on either side. Two marks and a pill of 50
    // need 40 + 58 = 98, so of a title 200 wide the name keeps 102 and is cut short beyond that.
    const int marksWidth = int(words.marks.size()) * (kMark + 2) + (pillWidth > 0 ? pillWidth + 8 : 0);
    const QString name = titleMetrics.elidedText(words.title, Qt::ElideRight, std::max(0, titleWidth - marksWidth));
    painter.drawText(QRect(titleLeft, titleTop, titleWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    // Measured from the name as shown, so the marks follow the ellipsis of a name that was cut.
    int markLeft = titleLeft + titleMetrics.horizontalAdvance(name) + 4;
    if (pillWidth > 0) {
        markLeft += 4;
        markLeft += ListedPictures::paintBlockedPill(painter, markLeft, titleTop + titleMetrics.height() / 2, words.blocked, pillFont) + 4;
    }
    for (const ChatsRowMark& mark : words.marks) {
        const QRectF at(markLeft, titleTop + (titleMetrics.height() - kMark) / 2.0, kMark, kMark);
        VeltoIcons::paint(painter, at, mark.icon, mark.colour);
        markLeft += kMark + 2;
    }
    // The note gets what the name and marks leave over, and is left out unless that is more than 4
    // points. It is not reckoned in when the name is cut, so a long name pushes it out.
    if (!words.titleNote.isEmpty() && markLeft + 8 < titleLeft + titleWidth) {
        QFont note = option.font;
        note.setWeight(QFont::DemiBold);
        painter.setFont(note);
        painter.setPen(scheme.primary);
        const int noteLeft = markLeft + 4;
        const int noteWidth = titleLeft + titleWidth - noteLeft;
        painter.drawText(QRect(noteLeft, titleTop, noteWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(note).elidedText(words.titleNote, Qt::ElideRight, noteWidth));
    }
    return titleTop + titleMetrics.height();
}

// The line under the name: the last line, or the draft.
void paintSubtitle(QPainter& painter, const QStyleOptionViewItem& option, const ChatsRowWords& words, const QRect& text,
                   int top, const QColor& muted) {
    QFont body = option.font;
    body.setBold(words.bold);
    const QRect line(text.left(), top, text.width(), QFontMetrics(body).height());
    // A draft is given the plain font whatever words.bold says, since its runs tell which parts
    // are bold.
    if (words.draft)
        paintDraftLine(painter, line, words.draftRuns, option.font, muted);
    else {
        painter.setFont(body);
        painter.setPen(muted);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(body).elidedText(words.subtitle, Qt::ElideRight, text.width()));
    }
}

}  // namespace

// With `leading` false the disc is left empty and the caller draws the picture over the row
// afterwards. The steps go from back to front: the highlight, the joining line, the disc, then the
// texts.
void ChatsRowDelegate::paintRow(QPainter* painter, const QStyleOptionViewItem& option, int rowIndex, const ChatsRowWords& words,
                                const std::optional<QSize>& quick, bool leading) const {
    const Theme& theme = Theme::of(view_);
    const ColorScheme& scheme = theme.scheme;
    const QColor muted = theme.mutedText();
    const ChatsRow& row = model_.rowAt(rowIndex);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect box = option.rect;
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
        painter->fillRect(box, QColor(scheme.onSurface.red(), scheme.onSurface.green(), scheme.onSurface.blue(), 20));
    if (row.kind == ChatsRowKind::startHeading) {
        paintHeading(*painter, option, words.title, muted);
        painter->restore();
        return;
    }
    if (indented(row.kind)) {
        // At 12 + 20 = 32 the line runs below the middle of a full row's picture. It goes from the
        // top of the row to the bottom, so that the pieces of neighbouring rows join into one.
        const int left = box.left() + kPad + kAvatar / 2;
        // A threads link holds its line only while its threads hang under it.
        if (row.kind == ChatsRowKind::thread || words.open) {
            painter->setPen(QPen(scheme.outline, 1.5));
            painter->drawLine(left, box.top(), left, box.bottom());
        }
    }
    const QRect disc = pictureBox(box, row.kind);
    if (leading) paintLeading(*painter, disc, row.kind, words, theme);

    // Must come before the title and the line under it, as it gives the box that is left for them.
    // It changes the painter's font and pen, which the steps after it set again for themselves.
    const QRect text = paintTrailing(*painter, option, rowIndex, words, quick, disc.right() + kPad, muted);
    const int titleBottom = paintTitleLine(*painter, option, row.kind, words, text, scheme);
    if (!words.subtitle.isEmpty()) paintSubtitle(*painter, option, words, text, titleBottom + 2, muted);
    if (words.chatIcon) {
        // paintTrailing has held this place free by moving its right edge in by the icon and one
        // gap, so the two must change together.
        const QRect end(box.right() - kPad - kChatIcon, box.center().y() - kChatIcon / 2, kChatIcon, kChatIcon);
        VeltoIcons::paint(*painter, end, QStringLiteral("chat_bubble_outline"), muted);
    }
    painter->restore();
}

// The row-menu button ends the row; the time and the badge stand before it; the words take what
// is left, which this gives.
QRect ChatsRowDelegate::paintTrailing(QPainter& painter, const QStyleOptionViewItem& option, int rowIndex,
                                      const ChatsRowWords& words, const std::optional<QSize>& quick, int left,
                                      const QColor& muted) const {
    const QRect box = option.rect;
    const QRect menu = menuButton(box, rowIndex);
    if (!menu.isNull()) {
        const double inset = menu.width() * 0.2;
        VeltoIcons::paint(painter, QRectF(menu).adjusted(inset, inset, -inset, -inset),
                          VeltoActions::icon(VeltoAction::rowMenu).value_or(QStringLiteral("more_vert")),
                          muted);
    }
    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    const int whenWidth = words.when.isEmpty() ? 0 : QFontMetrics(small).horizontalAdvance(words.when) + 4;
    painter.setFont(small);
    painter.setPen(muted);
    // From here on `right` is where the time and badge end and `trailing` the width they take. In
    // a row 360 wide with the menu at 313, right is 301; with a time 40 wide and words from 63 on,
    // 301 - 40 - 12 - 63 = 186 is left for the words.
    int right = (menu.isNull() ? box.right() : menu.left()) - kPad;
    if (words.chatIcon) right -= kChatIcon + kPad;
    int trailing = 0;
    if (quick) {
        // The button carries the badge; the time stands under it, or before it on a thread row.
        const QRect button = quickActionsButton(box, rowIndex, *quick);
        // On a full row the time goes under the button and trailing stays 0, so the words may run
        // up to 12 before this edge. On a thread row the time stands beside the button and takes
        // its width from them.
        right = button.left() - 4;
        if (model_.rowAt(rowIndex).kind == ChatsRowKind::thread) {
            trailing = whenWidth;
            if (whenWidth > 0)
                painter.drawText(QRect(right - whenWidth, box.top() + 8, whenWidth, 18), Qt::AlignRight | Qt::AlignVCenter,
                                 words.when);
        } else if (whenWidth > 0) {
            // The time ends level with the button's right edge and fills the height between the
            // button and the foot of the row.
            painter.drawText(QRect(button.right() + 1 - whenWidth, button.bottom() + 1, whenWidth, box.bottom() - button.bottom()),
                             Qt::AlignRight | Qt::AlignVCenter, words.when);
        }
    } else {
        // The time stands at the top and the badge at the foot of the same column, so the wider of
        // the two counts, not their sum.
        trailing = std::max(whenWidth, words.unseen > 0 ? 32 : 0);
        if (whenWidth > 0)
            painter.drawText(QRect(right - whenWidth, box.top() + 8, whenWidth, 18), Qt::AlignRight | Qt::AlignVCenter, words.when);
    }
    // Keeps 8 free above and below. The width stops at 0 in a very narrow list, where the
    // difference would fall below it.
    const QRect text(left, box.top() + 8, std::max(0, right - trailing - kPad - left), box.height() - 16);
    if (words.unseen > 0 && !quick) paintBadge(painter, QRect(right - 40, text.bottom() - 20, 40, 20), words.unseen, Theme::of(view_).scheme);
    return text;
}

}  // namespace velto
