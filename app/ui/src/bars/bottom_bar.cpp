/*
 * Draws a navigation bar whose buttons each show an icon on a pill, an optional label and up to
 * two count badges. The bar owns the buttons and the selected index; a click only reports its
 * index through onSelect_, and the selection moves when setItems is called. Each button works out
 * its geometry from its size and pillShare_: pillRect leads to iconRect, and that to the badge
 * boxes, so painting and child placement agree. Icons are child widgets made for one colour, and a
 * transparent overlay paints the badges above them.
 */
#include "ui/src/bars/bottom_bar.h"

#include "toolkit/src/animations.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/badge.h"
#include "toolkit/src/widget_timer.h"
#include "ui/src/bars/bottom_bar_colours.h"
#include "ui/src/text_size.h"
#include "ui/src/velto_icons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr double pillHeight = 32;
constexpr double pillWide = 56;
constexpr double pillNarrow = 40;
constexpr double labelGap = 4;
constexpr double badgeHeight = 16;
constexpr int tickMs = 16;
// Height kept free above the pill for badges that stick out over the icon; sizeHint adds the same
// below.
constexpr int badgeRoom = 8;
// The line along the bar's top edge.
constexpr int lineWidth = 1;
// The current place's pill in the colour of chats, an unseen count in red, a count of chats in green.
const QColor& pillColour = FixedRoles::actions.chat;
const QColor& countColour = FixedRoles::actions.remove;
const QColor& fromColour = FixedRoles::actions.add;

const bottomBarColours::Set& colours(const QWidget* context) {
    return Theme::of(context).isDark() ? bottomBarColours::dark : bottomBarColours::light;
}

QColor selectedLabel(const QWidget* context) { return QColor::fromRgba(colours(context).selectedLabel); }

// The selected label is heavier and so may be wider, which is why labelHeight measures with that
// weight.
QFont labelFont(const QWidget* context, bool selected) {
    const TextStyle style = Theme::of(context).text.labelSmall;
    return (selected ? style.withWeight(700) : style.withWeight(400)).fontFor(context);
}

// A box at the origin, for the caller to move. The minimum width equals the height, so short text
// gets a circle: text 6 wide needs 14 and gets 16, while text 14 wide gets 22.
QRectF badgeBox(const QWidget* context, const QString& text) {
    QFont font = Theme::of(context).text.labelSmall.fontFor(context);
    const double width = std::max(badgeHeight, QFontMetricsF(font).horizontalAdvance(text) + 8);
    return QRectF(0, 0, width, badgeHeight);
}

void paintBadge(QPainter& p, const QWidget* context, const QRectF& box, const QString& text, const QColor& fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(FixedRoles::actions.ink);
    // Must be the font that badgeBox measures with, or the text may not fit its box.
    p.setFont(Theme::of(context).text.labelSmall.fontFor(context));
    p.drawText(box, Qt::AlignCenter, text);
}

// What the badges say, for a screen reader: "3 new", "3 new from 2 chats", or nothing.
QString badgesSaid(const VeltoBarItem& item) {
    if (item.count < 1) return QString();
    const QString count = Badge::countText(item.count) + QStringLiteral(" new");
    if (item.from < 1) return count;
    return count + QStringLiteral(" from ") + Badge::countText(item.from) + (item.from == 1 ? QStringLiteral(" chat") : QStringLiteral(" chats"));
}

}  // namespace

// The count badges, above the icon element.
class VeltoBarBadges : public QWidget {
public:
    // Child widgets paint over their parent, so badges drawn by the button itself would vanish
    // behind the icon. This overlay lies above it and lets the mouse through to the button.
    explicit VeltoBarBadges(VeltoBarButton* button) : QWidget(button), button_(button) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const VeltoBarItem& item = button_->item();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The rectangles are in the button's coordinates. They fit here because placeChildren
        // gives the overlay the button's whole rect.
        if (item.count >= 1) paintBadge(p, this, button_->countRect(), Badge::countText(item.count), countColour);
        if (item.from > 0) paintBadge(p, this, button_->fromRect(), Badge::countText(item.from), fromColour);
    }

private:
    VeltoBarButton* button_;
};

// A bar button as a screen reader meets it: a push button under its label, selected when it is
// the current place, pressed by its action.
class VeltoBarButtonAccessible : public QAccessibleWidget {
public:
    explicit VeltoBarButtonAccessible(VeltoBarButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    static QAccessibleInterface* factory(const QString& className, QObject* object) {
        // Qt offers the factory other classes too; null leaves those to other factories. The name
        // check is also what makes the cast below valid, so it has to follow a rename of the class
        // or its namespace.
        if (className != QLatin1String("velto::VeltoBarButton")) return nullptr;
        return new VeltoBarButtonAccessible(static_cast<VeltoBarButton*>(object));
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->isSelected();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // click() emits the same signal as a mouse press, so a screen reader takes the same path
        // to onSelect_.
        if (action == pressAction() && button()->isEnabled()) button()->click();
    }

private:
    VeltoBarButton* button() const { return static_cast<VeltoBarButton*>(widget()); }
};

// Keeps name and size by value and leaves the colour open, because makeIcon calls the maker again
// whenever the selection changes the colour. The new icon belongs to the parent.
VeltoBarItem::IconMaker VeltoBarItem::named(const QString& iconName, double size) {
    return [iconName, size](const QColor& colour, QWidget* parent) -> QWidget* {
        return new VeltoIcon(iconName, size, colour, parent);
    };
}

// pillShare_ starts at its end value, so a button born selected shows its full pill without
// growing into it.
VeltoBarButton::VeltoBarButton(VeltoBarItem item, bool selected, QWidget* parent)
    : QPushButton(parent), item_(std::move(item)), selected_(selected), pillShare_(selected ? 1 : 0),
      badges_(new VeltoBarBadges(this)), timer_(new WidgetTimer(this)) {
    // A static local runs its initialiser once, so the factory is installed with the first button
    // and not again for each further one.
    static const bool announced = [] {
        QAccessible::installFactory(&VeltoBarButtonAccessible::factory);
        return true;
    }();
    (void)announced;
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(item_.label);
    setAccessibleDescription(badgesSaid(item_));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    makeIcon();
}

// The icon's colour is fixed when it is made, so a new selection or item means a new icon. An item
// without a maker, or a maker that returns null, leaves the button without one.
void VeltoBarButton::makeIcon() {
    delete icon_;
    icon_ = item_.icon ? item_.icon(selected_ ? FixedRoles::actions.ink : VeltoBottomBar::ink(this), this) : nullptr;
    if (icon_) {
        icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The icon is part of the button: a screen reader hears the button's label only.
        icon_->setAccessibleName(QString());
        // A child added to a parent that is already visible stays hidden until it is shown.
        icon_->show();
    }
    placeChildren();
}

void VeltoBarButton::placeChildren() {
    badges_->setGeometry(rect());
    if (icon_) {
        const QRect box = iconRect().toAlignedRect();
        const QSize size = icon_->sizeHint().isValid() ? icon_->sizeHint() : box.size();
        // The added 1 makes up for QRect::center rounding down: a box from 0 that is 22 wide has
        // its centre at 10, and 10 - 11 + 1 puts an icon of 22 back at 0.
        icon_->setGeometry(QRect(QPoint(box.center().x() - size.width() / 2 + 1, box.center().y() - size.height() / 2 + 1), size));
    }
    // A newly made icon starts on top of its siblings and would cover the badges.
    badges_->raise();
    badges_->update();
}

void VeltoBarButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    placeChildren();
}

void VeltoBarButton::setItem(VeltoBarItem item) {
    item_ = std::move(item);
    setAccessibleName(item_.label);
    setAccessibleDescription(badgesSaid(item_));
    // The tooltip stands in for a hidden label; a visible one needs none.
    if (!labelShown_) setToolTip(item_.label);
    makeIcon();
    update();
}

void VeltoBarButton::setSelected(bool selected) {
    // Stops here when nothing changes, so a refresh of the items does not disturb a running pill
    // change.
    if (selected == selected_) return;
    selected_ = selected;
    makeIcon();
    if (!Animations::enabled()) {
        pillShare_ = selected ? 1 : 0;
        update();
        return;
    }
    // The share of the whole change made per tick, so a full change takes about pillChangeMs.
    const double step = double(tickMs) / VeltoBottomBar::pillChangeMs;
    timer_->startPeriodic(tickMs, [this, step] {
        // The target is read at each tick, so a button deselected halfway shrinks from the width
        // it has reached. min and max end exactly on the target, which makes the equality test
        // below reliable.
        const double target = selected_ ? 1 : 0;
        pillShare_ = target > pillShare_ ? std::min(target, pillShare_ + step) : std::max(target, pillShare_ - step);
        if (pillShare_ == target) timer_->cancel();
        update();
    });
}

void VeltoBarButton::setLabelShown(bool shown) {
    if (shown == labelShown_) return;
    labelShown_ = shown;
    setToolTip(shown ? QString() : item_.label);
    // The label is part of sizeHint, so the layout must ask again; the pill also moves, and the
    // icon and badges with it.
    updateGeometry();
    placeChildren();
    update();
}

// Runs from 40 at share 0 through 48 at one half to 56 at 1.
double VeltoBarButton::pillWidth() const { return pillNarrow + (pillWide - pillNarrow) * pillShare_; }

// One line, or two when the label needs them at this width.
int VeltoBarButton::labelHeight() const {
    if (!labelShown_) return 0;
    // Measured in the selected weight whatever the state, so selecting a button does not change
    // its height or move its pill.
    const QFontMetricsF metrics(labelFont(this, true));
    // The 4 is the 2 left free on each side in paintEvent. At least 1 is kept for a button that
    // has no width yet.
    const double width = std::max(1, this->width() - 4);
    const bool wraps = metrics.horizontalAdvance(item_.label) > width;
    return int(std::ceil(metrics.lineSpacing() * (wraps ? 2 : 1)));
}

// Without labels the height is 32 + 16 = 48; a label 14 high adds 4 + 14 and makes it 66. The
// bar's minimum height is the floor for both.
QSize VeltoBarButton::sizeHint() const {
    const int height = int(pillHeight) + (labelShown_ ? int(labelGap) + labelHeight() : 0) + 2 * badgeRoom;
    return QSize(int(pillWide) + 8, std::max(height, VeltoBottomBar::minHeight));
}

QRectF VeltoBarButton::pillRect() const {
    // The pill and the label sit together in the middle of the item, clear of the top edge by
    // the room the badges take above the icon.
    const double block = pillHeight + (labelShown_ ? labelGap + labelHeight() : 0);
    // With a height of 80 and a block of 50 the top is 15; at 60 it would be 5, so the 8 kept for
    // the badges wins.
    const double top = std::max<double>(badgeRoom, (height() - block) / 2);
    const double width = pillWidth();
    return QRectF((this->width() - width) / 2, top, width, pillHeight);
}

QRectF VeltoBarButton::iconRect() const {
    const QRectF pill = pillRect();
    constexpr double size = 22;
    return QRectF(pill.center().x() - size / 2, pill.center().y() - size / 2, size, size);
}

// Centred on the icon's top right corner, so a longer number grows evenly to both sides. Without a
// count the rectangle is empty.
QRectF VeltoBarButton::countRect() const {
    if (item_.count < 1) return {};
    const QRectF icon = iconRect();
    QRectF box = badgeBox(this, Badge::countText(item_.count));
    box.moveCenter(QPointF(icon.right(), icon.top()));
    return box;
}

QRectF VeltoBarButton::fromRect() const {
    if (item_.from <= 0) return {};
    const QRectF icon = iconRect();
    QRectF box = badgeBox(this, Badge::countText(item_.from));
    // Set further out and higher than the count badge: with the icon's left edge at 29, the centre
    // is at 17.
    box.moveCenter(QPointF(icon.left() - 12, icon.top() - 4));
    return box;
}

// The base class is not called, so none of the usual push button look appears; hover, press and
// focus have to be drawn here.
void VeltoBarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = VeltoBottomBar::ink(this);
    if (isDown() || underMouse()) p.fillRect(rect(), QColor(ink.red(), ink.green(), ink.blue(), isDown() ? 40 : 16));
    const QRectF pill = pillRect();
    if (pillShare_ > 0) {
        QColor fill = pillColour;
        // The pill fades in as it widens, both by the same share.
        fill.setAlphaF(float(pillShare_));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(pill, pillHeight / 2, pillHeight / 2);
    }
    if (hasFocus()) {
        p.setPen(QPen(Theme::of(this).scheme.primary, 2));
        p.setBrush(Qt::NoBrush);
        // The ring lies 2 outside the pill and its radius grows by 2 as well, which keeps the two
        // curves parallel.
        p.drawRoundedRect(pill.adjusted(-2, -2, 2, 2), pillHeight / 2 + 2, pillHeight / 2 + 2);
    }
    if (labelShown_) {
        p.setPen(selected_ ? selectedLabel(this) : ink);
        p.setFont(labelFont(this, selected_));
        // Same width and height as labelHeight assumes; change them together.
        const QRectF box(2, pill.bottom() + labelGap, width() - 4, labelHeight());
        // The half pixel in the test below allows for rounding. The cut aims at two line widths
        // less one average character, to leave room for what is lost where the line breaks.
        const QFontMetricsF metrics(p.font());
        QString text = item_.label;
        // At most two lines: a label that needs more is cut with an ellipsis on the second.
        if (metrics.boundingRect(box, Qt::TextWordWrap | Qt::AlignHCenter, text).height() > box.height() + 0.5)
            text = metrics.elidedText(text, Qt::ElideRight, box.width() * 2 - metrics.averageCharWidth());
        p.drawText(box, Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, text);
    }
}

VeltoBottomBar::VeltoBottomBar(std::vector<VeltoBarItem> items, int selected, std::function<void(int)> onSelect,
                               QWidget* parent)
    : QWidget(parent), selected_(selected), onSelect_(std::move(onSelect)) {
    setObjectName("veltoBottomBar");
    auto* layout = new QHBoxLayout(this);
    // The top margin keeps the buttons off the line that the bar paints there.
    layout->setContentsMargins(0, lineWidth, 0, 0);
    layout->setSpacing(0);
    setMinimumHeight(minHeight);
    rebuild(std::move(items));
}

// Reads selected_ and the layout, so both must be set beforehand. Each click handler keeps the
// index its button was made with, so a change of places replaces all the buttons instead of moving
// them.
void VeltoBottomBar::rebuild(std::vector<VeltoBarItem> items) {
    for (VeltoBarButton* button : buttons_) delete button;
    buttons_.clear();
    for (int i = 0; i < int(items.size()); ++i) {
        auto* button = new VeltoBarButton(std::move(items[size_t(i)]), i == selected_, this);
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (onSelect_) onSelect_(i);
        });
        layout()->addWidget(button);
        buttons_.push_back(button);
    }
    updateLabels();
}

void VeltoBottomBar::setItems(std::vector<VeltoBarItem> items, int selected) {
    // The sizes are compared first, because std::equal would otherwise run past the end of
    // buttons_. With the same labels in the same order the buttons stay, and with them the
    // keyboard focus and a running pill change.
    const bool samePlaces = items.size() == buttons_.size() &&
                            std::equal(items.begin(), items.end(), buttons_.begin(), [](const VeltoBarItem& item, auto* button) {
                                return item.label == button->item().label;
                            });
    // Set before rebuild, which reads it to mark the current button.
    selected_ = selected;
    if (!samePlaces) {
        rebuild(std::move(items));
        return;
    }
    for (int i = 0; i < int(items.size()); ++i) {
        buttons_[size_t(i)]->setItem(std::move(items[size_t(i)]));
        buttons_[size_t(i)]->setSelected(i == selected_);
    }
    updateLabels();
}

// Labels go once the text scale passes labelsUpToScale; the buttons then show their tooltips
// instead.
bool VeltoBottomBar::labelsShown() const {
    const double scale = TextSize::scaleOf(this);
    return std::isfinite(scale) && scale <= labelsUpToScale;
}

void VeltoBottomBar::updateLabels() {
    const bool shown = labelsShown();
    for (VeltoBarButton* button : buttons_) button->setLabelShown(shown);
}

void VeltoBottomBar::showEvent(QShowEvent* event) {
    // The scale may have changed since the bar was built or last shown, so it is read again.
    updateLabels();
    QWidget::showEvent(event);
}

QLinearGradient VeltoBottomBar::barGradient(const QWidget* context) {
    QLinearGradient gradient(0, 0, 1, 0);
    // In this mode 0 to 1 spans the shape being filled, so the same gradient suits a bar of any
    // width.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, QColor::fromRgba(colours(context).bandStart));
    gradient.setColorAt(1, QColor::fromRgba(colours(context).bandEnd));
    return gradient;
}

QColor VeltoBottomBar::ink(const QWidget* context) { return QColor::fromRgba(colours(context).ink); }

QColor VeltoBottomBar::barLine(const QWidget* context) { return QColor::fromRgba(colours(context).line); }

void VeltoBottomBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The band covers the whole widget, so the line has to be painted after it.
    p.fillRect(rect(), barGradient(this));
    p.fillRect(QRect(0, 0, width(), lineWidth), barLine(this));
}

}  // namespace velto
