/*
 * Draws the trackpad's controls and turns mouse events into signals such as dragged, tapped and
 * held. Nothing here touches the text: the owner listens to the signals and passes state back
 * through setSelecting() and setActive(), which store it, update what assistive tools are told and
 * repaint. Each widget refuses the keyboard focus, so pressing one does not take it from the text
 * field. Colours and fonts are read from the theme at each paint.
 */
#include "ui/src/text/trackpad_parts.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit/src/widget_timer.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/text/velto_select_text_icon.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"
#include "toolkit/src/ui/fill_painter.h"
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {
// A press that travels less than this is a tap on the pad.
constexpr double tapSlop = 4;
// How long the selection button must stay pressed before the press counts as a hold.
constexpr int holdMs = 500;

QColor secondaryContainer(const Theme& theme) { return VeltoTint::fillOn(theme, theme.scheme.secondary); }
}  // namespace

TrackpadPad::TrackpadPad(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName("Trackpad");
    setAccessibleDescription(hint());
    setCursor(Qt::SizeAllCursor);
}

void TrackpadPad::setSelecting(bool selecting) {
    if (selecting_ == selecting) return;
    selecting_ = selecting;
    // The hint depends on selecting_, so the description must be set again after the flag changes;
    // the painted hint follows through update().
    setAccessibleDescription(hint());
    update();
}

QString TrackpadPad::hint() const {
    return selecting_ ? "Selecting: move to pick out words, then Copy selection"
                      : "Drag to move the arrow\nStart Selection to select";
}

void TrackpadPad::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double line = selecting_ ? 2 : 1;
    // A stroke is centred on its path, so the box is drawn in by half the pen's width; otherwise
    // the outer half of the border would be cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    p.setPen(QPen(selecting_ ? s.primary : s.outline, line));
    p.setBrush(s.surfaceContainerLow.value_or(s.surface));
    p.drawRoundedRect(box, 16, 16);
    const QColor ink = s.onSurfaceVariant.value_or(s.onSurface);
    const double iconSize = 40;
    // The icon's lower edge sits on the pad's centre line, with the hint below it. The words start
    // 6 under the icon and end 6 above the box's lower edge, which is the 12 taken off their
    // height.
    const QRectF iconBox(box.center().x() - iconSize / 2, box.center().y() - iconSize, iconSize, iconSize);
    VeltoIcons::paint(p, iconBox, "mouse", ink);
    p.setFont(theme.text.bodySmall.fontFor(this));
    p.setPen(ink);
    const QRectF words(box.left() + 12, iconBox.bottom() + 6, box.width() - 24, box.bottom() - iconBox.bottom() - 12);
    p.drawText(words, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, hint());
}

void TrackpadPad::mousePressEvent(QMouseEvent* event) {
    down_ = true;
    travel_ = 0;
    // Later moves are measured from here, so the first dragged signal carries only the distance
    // since the press.
    last_ = event->position();
    emit dragStarted();
}

void TrackpadPad::mouseMoveEvent(QMouseEvent* event) {
    if (!down_) return;
    const QPointF delta = event->position() - last_;
    last_ = event->position();
    // Adds up the path, not the distance from the press: 3 to the right and 3 back make 6, which
    // is no longer a tap although the pointer is where it began.
    travel_ += std::abs(delta.x()) + std::abs(delta.y());
    // Sent for small moves too, so a tap may follow a few short drags that stayed below tapSlop in
    // total.
    emit dragged(delta.x(), delta.y());
}

void TrackpadPad::mouseReleaseEvent(QMouseEvent*) {
    if (!down_) return;
    down_ = false;
    if (travel_ < tapSlop) emit tapped();
}

SelectionButton::SelectionButton(QWidget* parent) : QWidget(parent), hold_(new WidgetTimer(this)) {
    setFocusPolicy(Qt::NoFocus);
    KitAccessible::markButton(this);
    setAccessibleName(label());
    setCursor(Qt::PointingHandCursor);
}

QString SelectionButton::label() const { return selecting_ ? "Copy selection" : "Start Selection"; }

QSize SelectionButton::sizeHint() const { return QSize(160, 50); }

void SelectionButton::setSelecting(bool selecting) {
    selecting_ = selecting;
    setAccessibleName(label());
    update();
}

void SelectionButton::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = selecting_ ? s.primaryContainer.value_or(s.primary) : secondaryContainer(theme);
    const QColor ink = selecting_ ? s.onPrimaryContainer.value_or(s.onPrimary) : s.onSurface;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 16, 16);
    QFont font = theme.text.labelLarge.withWeight(700).fontFor(this);
    const QString words = label();
    const double iconSize = selecting_ ? 18 : 24;
    // The content shrinks to fit a narrow button.
    const double room = box.width() - 24;
    double wanted = iconSize + 8 + QFontMetricsF(font).horizontalAdvance(words);
    // With 135 of room and 180 wanted the scale is 0.75: a 24 pixel icon is drawn at 18 and a 16
    // pixel font at 12. A button with enough room keeps its full sizes.
    const double scale = wanted > room && wanted > 0 ? room / wanted : 1.0;
    if (scale < 1) font.setPixelSize(qMax(1, int(font.pixelSize() * scale)));
    // Measured again because the font size was cut to whole pixels and the gap of 8 does not
    // shrink; centring needs the width really drawn.
    wanted = iconSize * scale + 8 + QFontMetricsF(font).horizontalAdvance(words);
    const double left = box.center().x() - wanted / 2;
    const QRectF iconBox(left, box.center().y() - iconSize * scale / 2, iconSize * scale, iconSize * scale);
    if (selecting_) VeltoIcons::paint(p, iconBox, "content_copy", ink);
    else VeltoSelectTextIcon::paint(p, iconBox, false, ink, font.family());
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(iconBox.right() + 8, box.top(), box.right() - iconBox.right() - 8, box.height()),
               Qt::AlignLeft | Qt::AlignVCenter, words);
}

// Only "Start Selection" has a hold. While selecting, no timer is started, so a long press ends as
// an ordinary tap. held_ is cleared first, or an earlier hold would swallow this tap.
void SelectionButton::mousePressEvent(QMouseEvent*) {
    held_ = false;
    if (selecting_) return;
    hold_->startOnce(holdMs, [this] {
        held_ = true;
        emit held();
    });
}

// A release after 300 ms cancels the timer and taps. After 700 ms held() has already been sent,
// and a tap as well would act twice for one press, perhaps on a button that by then reads "Copy
// selection". A release outside the button does nothing.
void SelectionButton::mouseReleaseEvent(QMouseEvent* event) {
    hold_->cancel();
    if (held_ || !rect().contains(event->position().toPoint())) return;
    emit tapped();
}

ArrowCell::ArrowCell(QString label, QString icon, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), icon_(std::move(icon)) {
    setFocusPolicy(Qt::NoFocus);
    KitAccessible::markButton(this);
    // Reads the member because the parameter of nearly the same name has already been moved from.
    setAccessibleName(label_);
    setCursor(Qt::PointingHandCursor);
}

void ArrowCell::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    FillPainter p(this, secondaryContainer(theme));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    const QColor ink = theme.scheme.onSurface;
    QFont font = theme.text.labelMedium.withWeight(700).fontFor(this);
    const double textHeight = QFontMetricsF(font).height();
    // Centres icon and label as one block: in a cell 70 high with text 16 high, the icon starts at
    // (70 - 32 - 16) / 2 = 11.
    const double top = (height() - 32 - textHeight) / 2;
    const QRectF iconBox(width() / 2.0 - 16, top, 32, 32);
    // Four one-pixel shadows outline the arrow, so it reads on either theme: the page's farthest
    // surface, white in light and near black in dark.
    QColor outline = theme.scheme.surfaceContainerLowest.value_or(theme.scheme.surface);
    outline.setAlpha(theme.isDark() ? 160 : 200);
    for (QPointF offset : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
        VeltoIcons::paint(p, iconBox.translated(offset), icon_, outline);
    // Painted last, so it covers the middle of the four shifted copies and leaves only their rim
    // showing.
    VeltoIcons::paint(p, iconBox, icon_, ink);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(0, iconBox.bottom(), width(), textHeight), Qt::AlignCenter, label_);
}

// Press and release are reported separately, so the listener knows how long the cell is held down.
void ArrowCell::mousePressEvent(QMouseEvent*) {
    emit pressed();
}

// Has no bounds check, unlike the buttons: Qt sends the release to the pressed widget even when
// the pointer has left it, so the listener also learns that such a press has ended.
void ArrowCell::mouseReleaseEvent(QMouseEvent*) {
    emit released();
}

RoundIconButton::RoundIconButton(QString icon, QString label, QColor colour, double size, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), colour_(colour) {
    // A widget has whole-pixel sizes; rounding up turns 42.5 into 43, so the circle is never
    // smaller than asked for.
    setFixedSize(qCeil(size), qCeil(size));
    setFocusPolicy(Qt::NoFocus);
    KitAccessible::markButton(this);
    setAccessibleName(label);
    Tooltip::attach(this, label);
    setCursor(Qt::PointingHandCursor);
}

// Inactive is this class's own state, not Qt's disabled one: mouse events still arrive, and the
// release handler drops them.
void RoundIconButton::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    KitAccessible::markButton(this, active);
    update();
}

void RoundIconButton::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!active_) p.setOpacity(0.45);
    // Half the 1.5 pen width, which keeps the whole ring inside the widget.
    const QRectF circle = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const QColor ink = VeltoTint::inkOn(theme, colour_);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(VeltoTint::fillOn(theme, colour_));
    p.drawEllipse(circle);
    // The glyph takes 52 percent of the width: in a 50 pixel button it is 26 wide, with 12 on
    // either side.
    const double glyph = width() * 0.52;
    VeltoIcons::paint(p, QRectF((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph), icon_, ink);
}

// What counts is the state at release: a button that turns inactive while pressed sends no tap.
void RoundIconButton::mouseReleaseEvent(QMouseEvent* event) {
    if (active_ && rect().contains(event->position().toPoint())) emit tapped();
}

}  // namespace velto
