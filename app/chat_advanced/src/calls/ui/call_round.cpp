/*
 * Paints a call button from one CallRoundParts value and keeps the state of QAbstractButton in
 * step with it. The constructor and later callers both go through setParts(), which derives
 * tooltip, accessible name, enabled and checked state and then asks for a new layout and a new
 * painting. A click runs the action held at that moment.
 */
#include "chat_advanced/src/calls/ui/call_round.h"

#include "chat_advanced/src/calls/ui/call_colours.h"
#include "toolkit/src/fixed_roles.h"
#include "ui/src/velto_icons.h"

#include <QFocusEvent>
#include <QPainter>

namespace velto {

namespace {

constexpr int labelGap = 8;
constexpr int labelHeight = 18;
constexpr int roundWidth = 96;
// The focus ring lies 3 outside the circle with a pen 2 wide, so it reaches 3 + 1 = 4.
constexpr int ring = 4;  // room for the focus ring around the circle

}  // namespace

CallRound::CallRound(CallRoundParts parts, QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Reads parts_ at the click and not the constructor's argument, so setParts() can swap the
    // action without a new connection.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (parts_.action) parts_.action();
    });
    setParts(std::move(parts));
}

void CallRound::setParts(CallRoundParts parts) {
    parts_ = std::move(parts);
    const QString tip = parts_.tooltip.isEmpty() ? parts_.label : parts_.tooltip;
    setToolTip(tip);
    setAccessibleName(tip);
    setText(parts_.label);
    setEnabled(bool(parts_.action));
    // Must come before setChecked(), which a button that is not checkable ignores.
    setCheckable(parts_.toggled.has_value());
    if (parts_.toggled) setChecked(*parts_.toggled);
    updateGeometry();
    update();
}

void CallRound::setSwell(double scale) {
    if (scale == swell_) return;
    swell_ = scale;
    update();
}

void CallRound::focusInEvent(QFocusEvent* event) {
    // Remembered because hasFocus() alone cannot tell a Tab from a mouse click.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void CallRound::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

// A large button with a label is 96 wide and 64 + 8 + 8 + 18 = 98 high; a small one without a
// label is a square of 52 + 8 = 60.
QSize CallRound::sizeHint() const {
    return {parts_.label.isEmpty() ? circle() + 2 * ring : roundWidth,
            circle() + 2 * ring + (parts_.label.isEmpty() ? 0 : labelGap + labelHeight)};
}

void CallRound::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const QRectF disc((this->width() - circle()) / 2.0, ring, circle(), circle());
    // The transform stays on for the rest of the painting, so icon, dot and label swell along with
    // the circle.
    if (swell_ != 1.0) {
        painter.translate(disc.center());
        painter.scale(swell_, swell_);
        painter.translate(-disc.center());
    }

    // Disabled beats a colour, and a colour beats `on`.
    QColor fill = parts_.colour ? *parts_.colour : parts_.on ? FixedRoles::media.ink : QColor::fromRgba(callColours::roundOff);
    if (!enabled) fill = QColor::fromRgba(callColours::roundDisabled);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    if (hasFocus() && keyboardFocus_) {
        painter.setPen(QPen(FixedRoles::media.ink, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc.adjusted(-3, -3, 3, 3));
    }

    // Only a button that is on without its own colour has the light fill, so only there the icon
    // turns dark.
    QColor iconInk = parts_.on && !parts_.colour ? FixedRoles::media.background : FixedRoles::media.ink;
    if (!enabled) iconInk = QColor::fromRgba(callColours::faintInk);
    const double iconSize = parts_.small ? 24 : 30;
    VeltoIcons::paint(painter, QRectF(disc.center().x() - iconSize / 2, disc.center().y() - iconSize / 2, iconSize, iconSize),
                      parts_.icon, iconInk);

    if (parts_.redDot) {
        const QRectF dot(disc.right() - 14, disc.top(), 14, 14);
        painter.setPen(QPen(FixedRoles::media.ink, 2));
        painter.setBrush(QColor::fromRgba(callColours::redDot));
        painter.drawEllipse(dot);
    }

    if (parts_.label.isEmpty()) return;
    const QRectF box(0, disc.bottom() + labelGap, this->width(), labelHeight);
    const QString shown = fontMetrics().elidedText(parts_.label, Qt::ElideRight, this->width());
    // The shadow goes first, one pixel lower, so the words lie on top of it.
    painter.setPen(QColor::fromRgba(callColours::shadow));
    painter.drawText(box.translated(0, 1), Qt::AlignHCenter | Qt::AlignTop, shown);
    painter.setPen(QColor::fromRgba(enabled ? callColours::dimInk : callColours::faintInk));
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, shown);
}

}  // namespace velto
