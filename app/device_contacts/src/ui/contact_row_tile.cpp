/*
 * Measures, places and paints a contact's row: an avatar, a name over an optional subtitle, and a
 * trailing control. The work is done by free functions that take sizes and words, with a widget
 * only for theme and fonts; ContactRowTile feeds them its own children's sizes. Resizing and
 * painting both start from contactRowGeometry, so the child widgets and the painted words stay in
 * line. Since the words are painted and not labels, RowTileAccessible supplies them to screen
 * readers.
 */
#include "device_contacts/src/ui/contact_row_tile.h"

#include "toolkit/src/theme.h"
#include "ui/src/velto_colours.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QPainter>

namespace velto {

namespace {

// Measuring, eliding and painting all take the name's style from here; a style chosen elsewhere
// would make the measured height and the drawn text disagree.
TextStyle nameStyleOf(const ContactRowWords& words, const ContactRowLook& look, const Theme& theme) {
    return veltoNameStyle(look.nameStyle.value_or(theme.text.bodyLarge), words.nameColour);
}

QFont subtitleFont(const Theme& theme, const QWidget* where) { return theme.text.bodySmall.fontFor(where); }

// An empty subtitle takes no line: with a name line of 20 and a subtitle line of 16 this gives 36,
// or 20 without the subtitle.
int wordsHeight(const ContactRowWords& words, const ContactRowLook& look, const QWidget* where) {
    const Theme& theme = Theme::of(where);
    const int name = QFontMetrics(nameStyleOf(words, look, theme).fontFor(where)).height();
    return words.subtitle.isEmpty() ? name : name + QFontMetrics(subtitleFont(theme, where)).height();
}

// The row is one list item (or one button): its texts are not read a second time, and
// pressing it taps it.
class RowTileAccessible : public QAccessibleWidget {
public:
    explicit RowTileAccessible(ContactRowTile* row)
        : QAccessibleWidget(row, row->asButton() ? QAccessible::Button : QAccessible::ListItem) {
        addControllingSignal(QStringLiteral("destroyed()"));
    }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        const auto* row = static_cast<const ContactRowTile*>(widget());
        // A contact Ana with the subtitle Mobile is read as "Ana, Mobile".
        return row->subtitle().isEmpty() ? row->name() : row->name() + QStringLiteral(", ") + row->subtitle();
    }
    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto children = shownChildren();
        // Indexes count the filtered list, not Qt's own, so leaving out the avatar moves later
        // children up.
        return index >= 0 && index < int(children.size()) ? children[size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto children = shownChildren();
        const auto it = std::find(children.begin(), children.end(), child);
        return it == children.end() ? -1 : int(it - children.begin());
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name != pressAction()) return;
        const QPoint middle = widget()->rect().center();
        // Sent straight to the row, so it arrives there even if a child widget covers the middle.
        // No button is listed as held, because on a release it is already up.
        QMouseEvent release(QEvent::MouseButtonRelease, middle, widget()->mapToGlobal(middle), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget(), &release);
    }

private:
    // The trailing controls stay; the avatar is part of the row's own name.
    std::vector<QAccessibleInterface*> shownChildren() const {
        std::vector<QAccessibleInterface*> children;
        // The base class is named on purpose: the overrides in this class call shownChildren, so a
        // plain childCount() or child() here would recurse without end.
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            // The tile's constructor sets this property on the avatar. On other objects it is
            // unset and reads as false, so they stay.
            if (child && child->object() && child->object()->property("rowOwnPart").toBool()) continue;
            if (child) children.push_back(child);
        }
        return children;
    }
};

QAccessibleInterface* rowTileFactory(const QString&, QObject* object) {
    if (auto* row = qobject_cast<ContactRowTile*>(object)) return new RowTileAccessible(row);
    return nullptr;
}

}  // namespace

// Works inwards from both ends and gives the words what is left. Take a box of 300 by 56, indent
// 16, padding 8, a 40 by 40 avatar with 12 after it, and a 24 by 24 trailing control with 8 before
// it. The avatar lands at 16, 8 and the trailing control at 276, 16, so the words run from 68 to
// 268. With lines of 20 and 16 the name starts at 10 and the subtitle at 30.
ContactRowGeometry contactRowGeometry(const QRect& box, QSize avatar, QSize trailing, const ContactRowWords& words,
                                      const ContactRowLook& look, const QWidget* where) {
    ContactRowGeometry at;
    const QRect inner = box.adjusted(look.indent, look.padding, 0, -look.padding);
    const int middle = inner.top() + inner.height() / 2;
    int left = inner.left();
    // A missing part has an empty size: it takes neither room nor gap, and its rectangle stays
    // null.
    if (!avatar.isEmpty()) {
        at.avatar = QRect(QPoint(left, middle - avatar.height() / 2), avatar);
        // QRect::right() is the last pixel inside the rectangle, so one is added to get the edge;
        // the same goes for the right end below.
        left = at.avatar.right() + 1 + look.afterAvatar;
    }
    int right = inner.right() + 1;
    if (!trailing.isEmpty()) {
        at.trailing = QRect(QPoint(right - trailing.width(), middle - trailing.height() / 2), trailing);
        right = at.trailing.left() - look.beforeTrailing;
    }
    const Theme& theme = Theme::of(where);
    // In a row too narrow for its parts the two edges cross, and the width stops at zero instead
    // of going negative.
    const int width = std::max(0, right - left);
    const int nameHeight = QFontMetrics(nameStyleOf(words, look, theme).fontFor(where)).height();
    const int top = middle - wordsHeight(words, look, where) / 2;
    at.name = QRect(left, top, width, nameHeight);
    if (!words.subtitle.isEmpty())
        at.subtitle = QRect(left, top + nameHeight, width, QFontMetrics(subtitleFont(theme, where)).height());
    return at;
}

int contactRowHeight(QSize avatar, QSize trailing, const ContactRowWords& words, const ContactRowLook& look,
                     const QWidget* where) {
    // The tallest part decides: avatar 40, trailing 24 and words 36 with padding 8 give 56.
    return std::max({avatar.height(), trailing.height(), wordsHeight(words, look, where)}) + 2 * look.padding;
}

QColor contactRowNameInk(const ContactRowWords& words, const ContactRowLook& look, const QWidget* where) {
    const Theme& theme = Theme::of(where);
    return nameStyleOf(words, look, theme).colour.value_or(theme.scheme.onSurface);
}

void paintContactRowWords(QPainter& painter, const ContactRowGeometry& at, const ContactRowWords& words,
                          const ContactRowLook& look, const QWidget* where) {
    const Theme& theme = Theme::of(where);
    const QFont nameFont = nameStyleOf(words, look, theme).fontFor(where);
    // Font and pen are put back at the end, so a caller can go on with its own painter settings.
    painter.save();
    painter.setFont(nameFont);
    painter.setPen(contactRowNameInk(words, look, where));
    painter.drawText(at.name, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(nameFont).elidedText(words.name, Qt::ElideRight, at.name.width()));
    // Empty when there is no subtitle, and also when no width is left for it.
    if (!at.subtitle.isEmpty()) {
        const QFont font = subtitleFont(theme, where);
        painter.setFont(font);
        painter.setPen(theme.mutedText());
        painter.drawText(at.subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font).elidedText(words.subtitle, Qt::ElideRight, at.subtitle.width()));
    }
    painter.restore();
}

ContactRowTile::ContactRowTile(Parts parts, QWidget* parent)
    : TapBand(std::move(parts.onTap), parent),
      words_{std::move(parts.name), parts.nameColour, parts.subtitle.value_or(QString())},
      look_(std::move(parts.look)), avatar_(parts.avatar), trailing_(parts.trailing), asButton_(parts.asButton),
      onLongPress_(std::move(parts.onLongPress)) {
    static const bool factoryInstalled = (QAccessible::installFactory(rowTileFactory), true);
    (void)factoryInstalled;
    if (avatar_) {
        // The row becomes the owner of the avatar, and below of the trailing control, so both are
        // deleted with it.
        avatar_->setParent(this);
        avatar_->setProperty("rowOwnPart", true);
    }
    if (trailing_) trailing_->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(words_.subtitle.isEmpty() ? words_.name : words_.name + QStringLiteral(", ") + words_.subtitle);
}

// A widget with a fixed size but no hint of its own reports a hint of -1 by -1; taking the larger
// of hint and minimum still gives its real size.
QSize ContactRowTile::avatarSize() const { return avatar_ ? avatar_->sizeHint().expandedTo(avatar_->minimumSize()) : QSize(); }
QSize ContactRowTile::trailingSize() const { return trailing_ ? trailing_->sizeHint() : QSize(); }

QColor ContactRowTile::nameColour() const { return contactRowNameInk(words_, look_, this); }

// Hides QWidget::geometry(): called on a tile, this gives the places of the parts inside the row,
// not the row's place in its parent.
ContactRowGeometry ContactRowTile::geometry() const {
    return contactRowGeometry(rect(), avatarSize(), trailingSize(), words_, look_, this);
}

QSize ContactRowTile::sizeHint() const {
    const Theme& theme = Theme::of(this);
    const int name = QFontMetrics(nameStyleOf(words_, look_, theme).fontFor(this)).horizontalAdvance(words_.name);
    const int subtitle = QFontMetrics(subtitleFont(theme, this)).horizontalAdvance(words_.subtitle);
    const QSize avatar = avatarSize();
    const QSize trailing = trailingSize();
    // The sum mirrors contactRowGeometry, with a gap counted only beside a part that exists. In
    // the example there, words 200 wide give 16 + 40 + 12 + 200 + 8 + 24 = 300, just enough to
    // show them without eliding.
    const int width = look_.indent + (avatar.isEmpty() ? 0 : avatar.width() + look_.afterAvatar) + std::max(name, subtitle) +
                      (trailing.isEmpty() ? 0 : look_.beforeTrailing + trailing.width());
    return {width, contactRowHeight(avatar, trailing, words_, look_, this)};
}

// No minimum width, so a layout may squeeze the row and the words are elided; the height is kept.
QSize ContactRowTile::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ContactRowTile::resizeEvent(QResizeEvent* event) {
    TapBand::resizeEvent(event);
    const ContactRowGeometry at = geometry();
    if (avatar_) avatar_->setGeometry(at.avatar);
    if (trailing_) trailing_->setGeometry(at.trailing);
}

void ContactRowTile::paintEvent(QPaintEvent* event) {
    // The base paints first, so the words lie on top of whatever it draws.
    TapBand::paintEvent(event);
    QPainter painter(this);
    paintContactRowWords(painter, geometry(), words_, look_, this);
}

void ContactRowTile::contextMenuEvent(QContextMenuEvent* event) {
    // Without a long-press action the event is left to TapBand. With one it is accepted, so it
    // doesn't travel on to the parent; Qt sends it for a right click or the menu key too.
    if (!onLongPress_) return TapBand::contextMenuEvent(event);
    event->accept();
    onLongPress_();
}

}  // namespace velto
