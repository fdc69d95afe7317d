/*
 * Draws the drawer's pill and turns presses and drags on it into requests, sent as signals; the
 * look changes when setTucked() is called in answer. A press starts a list of timed samples and
 * moves add to it. Once the pointer has gone far enough up or down, the press is a drag, and its
 * release is measured for speed and given to fling(). Otherwise QAbstractButton handles it as a
 * click, which asks for a toggle.
 */
#include "chat_advanced/src/calls/ui/call_drawer_handle.h"

#include "chat_advanced/src/calls/ui/call_colours.h"
#include "toolkit/src/fixed_roles.h"
#include "ui/src/velto_icons.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <cmath>

namespace velto {

namespace {

// Room beside the pill for its swell (at most 18 % larger).
constexpr QMargins swellRoom{10, 5, 10, 5};
constexpr double arrowSide = 32;
constexpr double hangUpSide = 32;
constexpr double hangUpIcon = 22;
constexpr double arrowGap = 8;
// The speed of a release is read over the pointer's last moves within this span.
constexpr quint64 speedSpan = 100;

}  // namespace

CallDrawerHandle::CallDrawerHandle(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &CallDrawerHandle::toggleWanted);
    // tucked_ is already false here, but no name has been set yet, so this call still goes through
    // and gives the button its first tooltip and accessible name.
    setTucked(false);
}

void CallDrawerHandle::setTucked(bool tucked) {
    const QString words = tucked ? QStringLiteral("Show call controls") : QStringLiteral("Hide call controls");
    const bool changed = tucked != tucked_ || accessibleName() != words;
    tucked_ = tucked;
    if (!changed) return;
    setToolTip(words);
    setAccessibleName(words);
    // The pill's size depends on tucked_ and the size policy is fixed, so the layout has to ask
    // for sizeHint() again.
    updateGeometry();
    update();
}

void CallDrawerHandle::setSwell(double scale) {
    if (scale == swell_) return;
    swell_ = scale;
    update();
}

// Out, 64 by 44 becomes 84 by 54. The room fits the wider tucked pill at its largest swell: 104 *
// 0.18 / 2 = 9.36 of the 10 at each side, and 52 * 0.18 / 2 = 4.68 of the 5 above and below.
QSize CallDrawerHandle::sizeHint() const { return pillSize().grownBy(swellRoom); }

QRect CallDrawerHandle::pill() const {
    const QSize size = pillSize();
    return QRect(QPoint((width() - size.width()) / 2, swellRoom.top()), size);
}

void CallDrawerHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(pill());
    if (swell_ != 1.0) {
        painter.translate(box.center());
        painter.scale(swell_, swell_);
        painter.translate(-box.center());
    }
    const double round = box.height() / 2;
    painter.setPen(QPen(QColor::fromRgba(callColours::faintInk), 1));
    painter.setBrush(QColor::fromRgba(callColours::handle));
    // Half a pixel inwards keeps the one-pixel border wholly inside the pill.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), round, round);
    if (hasFocus() && keyboardFocus_) {
        painter.setPen(QPen(FixedRoles::media.ink, 2));
        painter.setBrush(Qt::NoBrush);
        // The radius shrinks by the same 2.5 as the box, so the ring runs parallel to the border.
        painter.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), round - 2.5, round - 2.5);
    }
    const QColor ink = FixedRoles::media.ink;
    const double middle = box.center().y();
    if (!tucked_) {
        VeltoIcons::paint(painter, QRectF(box.center().x() - arrowSide / 2, middle - arrowSide / 2, arrowSide, arrowSide),
                          QStringLiteral("keyboard_arrow_down"), ink);
        return;
    }
    // Arrow, gap and circle are centred as one group: 32 + 8 + 32 = 72, which leaves 16 at each
    // side of the 104 wide pill.
    const double left = box.center().x() - (arrowSide + arrowGap + hangUpSide) / 2;
    VeltoIcons::paint(painter, QRectF(left, middle - arrowSide / 2, arrowSide, arrowSide), QStringLiteral("keyboard_arrow_up"), ink);
    const QRectF circle(left + arrowSide + arrowGap, middle - hangUpSide / 2, hangUpSide, hangUpSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(callColours::hangUp));
    painter.drawEllipse(circle);
    VeltoIcons::paint(painter,
                      QRectF(circle.center().x() - hangUpIcon / 2, circle.center().y() - hangUpIcon / 2, hangUpIcon, hangUpIcon),
                      QStringLiteral("call_end"), ink);
}

void CallDrawerHandle::mousePressEvent(QMouseEvent* event) {
    dragging_ = false;
    // Each press starts a new list, so moves of an earlier press can't enter the speed.
    samples_ = {{event->timestamp(), event->position().y()}};
    pressedAt_ = event->position();
    QAbstractButton::mousePressEvent(event);
}

void CallDrawerHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QAbstractButton::mouseMoveEvent(event);
    // Recorded before the press counts as a drag, so the first small moves are there for the speed
    // too.
    samples_.append({event->timestamp(), event->position().y()});
    // Past the drag distance up or down the press is a drag, no longer a tap.
    if (!dragging_ && std::abs(event->position().y() - pressedAt_.y()) > QApplication::styleHints()->startDragDistance()) {
        dragging_ = true;
        setDown(false);
    }
    // The base class would set the button down again while the pointer is over it, and the release
    // would then click.
    if (!dragging_) QAbstractButton::mouseMoveEvent(event);
}

void CallDrawerHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) return QAbstractButton::mouseReleaseEvent(event);
    dragging_ = false;
    samples_.append({event->timestamp(), event->position().y()});
    const Sample last = samples_.last();
    Sample first = last;
    for (const Sample& sample : samples_)
        if (last.at - sample.at <= speedSpan) {
            // The samples run from oldest to newest, so this is the oldest within 100 ms of the
            // release. The release itself always fits; after a longer pause it is the only one and
            // the speed is 0.
            first = sample;
            break;
        }
    // Pixels a second, positive downwards: 12 down in 80 ms gives 150. Equal time stamps give 0
    // instead of a division by zero.
    const double speed = last.at > first.at ? (last.y - first.y) * 1000.0 / double(last.at - first.at) : 0.0;
    samples_.clear();
    // The button was let go when the drag began, so this release clicks nothing.
    QAbstractButton::mouseReleaseEvent(event);
    fling(std::abs(speed) < leastFlingSpeed ? 0.0 : speed);
}

void CallDrawerHandle::fling(double speed) {
    // Up while tucked brings the controls out; down, or a release without speed, while they are
    // out tucks them. Other flings leave the drawer as it is.
    if (tucked_ && speed < 0) {
        Q_EMIT untuckWanted();
    } else if (!tucked_ && speed >= 0) {
        Q_EMIT tuckWanted();
    }
}

void CallDrawerHandle::focusInEvent(QFocusEvent* event) {
    // A click also gives focus; remembering the reason keeps the ring for those who got here with
    // the Tab key.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void CallDrawerHandle::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

}  // namespace velto
