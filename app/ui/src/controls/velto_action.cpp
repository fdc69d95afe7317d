/*
 * Draws the round action buttons and handles their input. The look of an action kind comes from
 * one table row, which the VeltoActions functions turn into a label, an optional font icon and
 * colours fitted to the theme. The base button paints the circle, rim and focus ring, then hands a
 * centred square to the subclass's paintGlyph. Each subclass sets the colours in its constructor,
 * so they are in place before the first paint. Whether a button reacts at all is settled at
 * construction by whether it was given a callback.
 */
#include "ui/src/controls/velto_action.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/tooltip.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <array>

namespace velto {

namespace {

// One row of the table below. The strings are literals, and the functions that hand them out build
// a QString from them.
struct Look {
    const char* label;
    const char* icon;  // empty: drawn by paintActionGlyph
    QRgb colour;
};

// Rows stand in the order of the VeltoAction enumerators, because the enumerator's value is the
// index. A kind added, removed or moved in the enum needs the same change here, and the array size
// has to follow. Four rows have an empty icon: call, video note, chat and send to many.
constexpr std::array<Look, 19> looks = {{
    {"Call", "", 0xFF2E7D32},
    {"Video note", "", 0xFFD81B60},
    {"Voice note", "mic", 0xFF00897B},
    {"Chat", "", 0xFFC21CDA},
    {"Live location", "share_location", 0xFFEA4335},
    {"Share", "share", 0xFF1565C0},
    {"Send to many", "", 0xFF00ACC1},
    {"Edit", "edit", 0xFF7B1FA2},
    {"Full Screen Editor", "open_in_full", 0xFF8E24AA},
    {"Paste", "content_paste", 0xFF5C6BC0},
    {"Save as draft", "save", 0xFF8D6E63},
    {"Photos and videos", "photo_library", 0xFF1E88E5},
    {"Settings", "settings", 0xFF546E7A},
    {"Add friend", "person_add", 0xFF43A047},
    {"My code", "qr_code", 0xFF6D4C41},
    {"Appear Offline", "visibility_off", 0xFF455A64},
    {"Actions", "bolt", 0xFFF4511E},
    {"More", "more_horiz", 0xFF6A1B9A},
    {"Log out", "logout", 0xFFD32F2F},
}};

// There is no range check, so the action has to be one of the enumerators. For example, chat has
// the value 3 and gets the fourth row.
const Look& lookOf(VeltoAction action) { return looks[size_t(action)]; }

// An icon glyph drawn in an em box of `size` at `topLeft`, with an optional outline drawn first
// under it, so a badge glyph stands clear of the glyph it covers.
void paintOutlined(QPainter& painter, const QString& icon, QPointF topLeft, double size, QColor fill,
                   std::optional<QColor> outline, double outlineWidth) {
    const QFont font = VeltoIcons::font(size);
    const QFontMetricsF metrics(font);
    // Centres the font's ascent plus descent in the em box, whichever of the two is taller. With
    // size 40, ascent 38 and descent 6 the baseline lies (40 - 44) / 2 + 38 = 36 below the top.
    const double baseline = topLeft.y() + (size - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
    QPainterPath path;
    path.addText(QPointF(topLeft.x(), baseline), font, VeltoIcons::glyph(icon));
    painter.save();
    if (outline) {
        QPen pen(*outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // The stroke is centred on the glyph's edge and the fill then covers its inner half, so
        // only half of outlineWidth shows around the glyph.
        painter.strokePath(path, pen);
    }
    painter.fillPath(path, fill);
    painter.restore();
}

// Three arrows fanning out from a dot, in a 24-unit design box scaled to the box's width.
void paintFanOut(QPainter& painter, const QRectF& box, QColor colour) {
    const double u = box.width() / 24;
    const QPointF origin = box.topLeft();
    auto at = [&](double x, double y) { return origin + QPointF(x * u, y * u); };
    painter.save();
    // No pen for the dot, so its radius is exactly 2.2 units; the arrows then need a pen of their
    // own.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QPointF dot = at(3, 12);
    painter.drawEllipse(dot, 2.2 * u, 2.2 * u);
    painter.setPen(QPen(colour, 2.4 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (QPointF end : {at(19.5, 4.5), at(21, 12), at(19.5, 19.5)}) {
        painter.drawLine(dot, end);
        // The unit vector from the dot to the arrow's tip; it has no scale, so the barb length
        // below is multiplied by u.
        const QPointF d = (end - dot) / std::hypot(end.x() - dot.x(), end.y() - dot.y());
        // Each barb is the direction turned by 0.6 radians to one side, made 4.2 units long and
        // drawn back from the tip. For the middle arrow the direction is (1, 0), so the first barb
        // runs from (21, 12) to about (17.5, 9.6) and the second mirrors it below.
        for (double a : {0.6, -0.6}) {
            const QPointF v(4.2 * u * (d.x() * std::cos(a) - d.y() * std::sin(a)),
                            4.2 * u * (d.x() * std::sin(a) + d.y() * std::cos(a)));
            painter.drawLine(end, end - v);
        }
    }
    painter.restore();
}

}  // namespace

QString VeltoActions::label(VeltoAction action) { return QString::fromUtf8(lookOf(action).label); }

std::optional<QString> VeltoActions::icon(VeltoAction action) {
    const char* icon = lookOf(action).icon;
    // An empty string in the table becomes nullopt, which is what sends paintActionGlyph on to its
    // own drawing.
    if (!*icon) return std::nullopt;
    return QString::fromUtf8(icon);
}

QColor VeltoActions::colour(VeltoAction action) { return QColor::fromRgba(lookOf(action).colour); }

QColor VeltoActions::fillOn(const Theme& theme, VeltoAction action) { return VeltoTint::fillOn(theme, colour(action)); }

QColor VeltoActions::inkOn(const Theme& theme, VeltoAction action) { return VeltoTint::inkOn(theme, colour(action)); }

double VeltoActions::glyphSize(VeltoAction action, double diameter) {
    // The video note gets a larger share of the circle than the other kinds: in a circle of 50 its
    // glyph box is 40 wide, where the others get 26.
    return diameter * (action == VeltoAction::videoMessage ? 0.8 : 0.52);
}

void paintActionGlyph(QPainter& painter, const QRectF& box, VeltoAction action, QColor ink, QColor fill) {
    const double s = box.width();
    // The composed glyphs are laid out in an 80-unit square, and c is one such unit in painter
    // coordinates. Only the box's width is used, so the box is expected to be square.
    const double c = s / 80;
    const QPointF o = box.topLeft();
    // The badge glyph of a camera is drawn at the width the video camera takes in its own font.
    const double badgeShare = 512.0 / 576.0;
    // A kind with a font icon is finished here; the switch sees only the kinds whose icon is
    // empty.
    if (auto icon = VeltoActions::icon(action)) {
        VeltoIcons::paint(painter, box, *icon, ink);
        return;
    }
    switch (action) {
    case VeltoAction::sendToMany:
        paintFanOut(painter, box, ink);
        return;
    case VeltoAction::chat: {
        // The icon takes 80% of the box and is centred: in a box of 50 it is 40 wide with a margin
        // of 5.
        const double side = 0.8 * s;
        VeltoIcons::paint(painter, QRectF(o.x() + (s - side) / 2, o.y() + (s - side) / 2, side, side), "forum", ink);
        return;
    }
    case VeltoAction::call:
        paintOutlined(painter, "phone", o + QPointF(0, 8 * c), 66 * c, ink, std::nullopt, 0);
        // The badge comes second so that it lies over the phone, and its outline in the circle's
        // fill colour looks like a gap between the two. Its side is 42 * 512 / 576, about 37.3
        // units, so it ends at 77.3 and stays inside the 80-unit square.
        paintOutlined(painter, "videocam", o + QPointF(40 * c, 0), 42 * c * badgeShare, ink, fill, 4 * c);
        return;
    // A new kind with an empty icon and no case of its own would also end up here.
    default:  // the video note: a speech bubble with the camera badge
        paintOutlined(painter, "chat_bubble", o + QPointF(0, 4 * c), 64 * c, ink, std::nullopt, 0);
        paintOutlined(painter, "videocam", o + QPointF(30 * c, 32 * c), 50 * c * badgeShare, ink, fill, 4.2 * c);
        return;
    }
}

VeltoCircleButton::VeltoCircleButton(double diameter, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), diameter_(diameter), onTap_(std::move(onTap)) {
    // In a constructor the call reaches this class's own sizeHint, which needs diameter_ to be set
    // already.
    setFixedSize(sizeHint());
    if (onTap_) {
        setCursor(Qt::PointingHandCursor);
        // Reached by Tab and pressed with Enter or Space, as any button.
        setFocusPolicy(Qt::StrongFocus);
        KitAccessible::markButton(this);
    }
}

// Only stores the pair and asks for no repaint.
void VeltoCircleButton::setColours(QColor fill, QColor ink) {
    fill_ = fill;
    ink_ = ink;
}

double VeltoCircleButton::glyphSide() const { return diameter_ * glyphShare(); }

// Rounded up so that a fractional diameter is not cut: 37.5 gives a widget of 38.
QSize VeltoCircleButton::sizeHint() const { return QSize(qCeil(diameter_), qCeil(diameter_)); }

void VeltoCircleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 1.5 rim, as the pen is centred on the ellipse; the rim's outer edge
    // then lies on the full diameter.
    const QRectF circle(0.75, 0.75, diameter_ - 1.5, diameter_ - 1.5);
    p.setBrush(pressed_ ? fill_.darker(110) : fill_);
    QColor rim = ink_;
    rim.setAlphaF(0.7f);
    // The keyboard's place shows as a ring in the focus colour.
    p.setPen(hasFocus() ? QPen(Theme::of(this).scheme.secondary, 2) : QPen(rim, 1.5));
    p.drawEllipse(circle);
    const double side = glyphSide();
    paintGlyph(p, QRectF((diameter_ - side) / 2, (diameter_ - side) / 2, side, side));
}

void VeltoCircleButton::mousePressEvent(QMouseEvent* event) {
    if (!onTap_) {
        event->ignore();  // the row or button around it takes the tap
        return;
    }
    pressed_ = true;
    update();
}

void VeltoCircleButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!onTap_) {
        event->ignore();
        return;
    }
    pressed_ = false;
    update();
    // A release outside the widget's square cancels the tap. The callback comes last, after the
    // pressed look is cleared, and no member is used once it returns.
    if (rect().contains(event->position().toPoint())) onTap_();
}

void VeltoCircleButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keyboard acts on the press and leaves pressed_ alone. Without a callback, or for other
    // keys, the base class gets the event.
    if (onTap_ && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        onTap_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VeltoCircleButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // paintEvent chooses between the rim and the focus ring by hasFocus(), so gaining or losing
    // focus needs a repaint.
    update();
}

void VeltoCircleButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// The label stands in when the caller gives no tooltip, and the same text serves as the accessible
// name. The colours are worked out once, from the parent's theme.
VeltoActionCircle::VeltoActionCircle(VeltoAction action, double diameter, std::function<void()> onTap,
                                     std::optional<QString> tooltip, QWidget* parent)
    : VeltoCircleButton(diameter, std::move(onTap), parent), action_(action),
      tooltip_(tooltip.value_or(VeltoActions::label(action))) {
    const Theme& theme = Theme::of(parent);
    setColours(VeltoActions::fillOn(theme, action), VeltoActions::inkOn(theme, action));
    Tooltip::attach(this, tooltip_);
    setAccessibleName(tooltip_);
}

// With a diameter of 1 the glyph's side is its share of the circle, so the 0.8 and 0.52 are kept
// in one place.
double VeltoActionCircle::glyphShare() const { return VeltoActions::glyphSize(action_, 1.0); }

void VeltoActionCircle::paintGlyph(QPainter& painter, const QRectF& box) {
    paintActionGlyph(painter, box, action_, ink(), fill());
}

// Tints the caller's colour the same way as the action colours, and keeps the base class's glyph
// share of 0.52.
VeltoIconCircle::VeltoIconCircle(QString icon, QColor colour, double diameter, std::function<void()> onTap,
                                 QWidget* parent)
    : VeltoCircleButton(diameter, std::move(onTap), parent), icon_(std::move(icon)) {
    const Theme& theme = Theme::of(parent);
    setColours(VeltoTint::fillOn(theme, colour), VeltoTint::inkOn(theme, colour));
}

void VeltoIconCircle::paintGlyph(QPainter& painter, const QRectF& box) {
    VeltoIcons::paint(painter, box, icon_, ink());
}

}  // namespace velto
