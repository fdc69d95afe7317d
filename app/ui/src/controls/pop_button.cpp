/*
 * Draws a stadium-shaped button in two layers. PopSurface paints the shape, handles the mouse and
 * holds the action, and an empty action gives it the muted look. PopButton builds the row of mark
 * and label inside that surface, takes the keyboard focus and passes key presses on through tap().
 * The focus sits on the button while the ring is painted by the surface, so the button repaints
 * the surface when focus comes or goes.
 */
#include "ui/src/controls/pop_button.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velto {

PopSurface::PopSurface(QWidget* child, std::function<void()> onTap, double elevation, QWidget* parent)
    : QWidget(parent), elevation_(elevation) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    setOnTap(std::move(onTap));
}

// Can be called again at any time: setGraphicsEffect() deletes the effect it replaces, so shadows
// do not pile up.
void PopSurface::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    const Theme& theme = Theme::of(this);
    // The shadow shows only while the surface can be tapped.
    if (onTap_ && elevation_ > 0) {
        auto* shadow = new QGraphicsDropShadowEffect(this);
        // Elevation 6 gives a blur of 12 and a drop of 3; elevation 3 gives 6 and 1.5.
        shadow->setBlurRadius(elevation_ * 2);
        shadow->setOffset(0, elevation_ / 2);
        shadow->setColor(veltoShadow(theme, 0.3));
        setGraphicsEffect(shadow);
    } else {
        setGraphicsEffect(nullptr);
    }
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void PopSurface::paintEvent(QPaintEvent*) {
    const ColorScheme& s = Theme::of(this).scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().topRight());
    if (onTap_) {
        g.setColorAt(0, s.primary);
        g.setColorAt(1, s.tertiary.value_or(s.secondary));
    } else {
        QColor muted = s.onSurface;
        muted.setAlphaF(0.12);
        g.setColorAt(0, muted);
        g.setColorAt(1, muted);
    }
    QPainterPath stadium;
    // A corner radius of half the height turns both ends into half circles.
    stadium.addRoundedRect(rect(), height() / 2.0, height() / 2.0);
    p.fillPath(stadium, g);
    // The keyboard's place (on the button that holds the surface) shows as a ring in the focus colour.
    if (parentWidget() && parentWidget()->hasFocus()) p.strokePath(stadium, QPen(s.secondary, 2));
}

// QWidget would ignore the press and hand it to the parent. Accepting it makes this surface
// receive the matching release, even one outside its bounds.
void PopSurface::mousePressEvent(QMouseEvent* event) { event->accept(); }

void PopSurface::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the surface calls the tap off.
    if (onTap_ && rect().contains(event->position().toPoint())) onTap_();
}

// active_ is worked out from onTap before the body moves onTap into the surface. A busy button
// counts as inactive even when it has an action.
PopButton::PopButton(QString label, std::function<void()> onTap, PopButtonOptions o, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), active_(onTap && !o.busy) {
    const Theme& theme = Theme::of(parent);
    QColor content = theme.scheme.onPrimary;
    if (!active_) {
        content = theme.scheme.onSurface;
        content.setAlphaF(0.38);
    }
    // Has no parent yet; the surface's layout adopts it below.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    bool hasMark = o.busy || !o.icon.isEmpty();
    const StyleMetrics& m = theme.metrics;
    QMargins padding = o.small ? m.padding.popButtonSmall : m.padding.popButton;
    // A spinner or icon at the start calls for its own left padding; the other three sides stay as
    // they are.
    if (hasMark) padding.setLeft(o.small ? m.padding.popButtonSmallIconSide : m.padding.popButtonIconSide);
    layout->setContentsMargins(padding);
    layout->setSpacing(o.small ? m.spacing.s : m.spacing.iconGap);
    // With a second stretch after the text, this keeps mark and label together in the middle of a
    // wide button.
    if (o.expand) layout->addStretch();
    if (o.busy) layout->addWidget(new BusySpinner(o.small ? 16 : 22, 2, content));
    else if (!o.icon.isEmpty()) layout->addWidget(new VeltoIcon(o.icon, o.small ? 18 : 24, content));
    auto* text = new QLabel(label_);
    text->setAlignment(Qt::AlignCenter);
    (o.small ? theme.text.labelLarge : theme.text.titleMedium).withWeight(700).withColour(content).applyTo(text);
    layout->addWidget(text);
    if (o.expand) layout->addStretch();
    // An inactive button hands over an empty action, so the surface shows no shadow or hand and a
    // click does nothing.
    surface_ = new PopSurface(row, active_ ? std::move(onTap) : std::function<void()>(), o.small ? 3 : 6, this);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(surface_);
    // Maximum stops the button from growing past its size hint, so only an expanding one fills its
    // row.
    setSizePolicy(o.expand ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (active_) setFocusPolicy(Qt::StrongFocus);
    KitAccessible::markButton(this, active_);
    setAccessibleName(label_);
}

void PopButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (active_ && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        surface_->tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    surface_->update();
}

void PopButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    surface_->update();
}

}  // namespace velto
