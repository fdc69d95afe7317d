/*
 * Frames a child with a gradient rim, a softly shaded card surface and a drop shadow. The rim is
 * painted as a full rounded shape and then covered by a smaller one, so just its outer pixel stays
 * visible. Surface colours are read from the theme at each paint, while the shadow's strength is
 * taken from the parent's theme once, at construction.
 */
#include "ui/src/velto_bevel.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_colours.h"
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velto {

QColor veltoCardColour(const QWidget* context) {
    const ColorScheme& s = Theme::of(context).scheme;
    return s.surfaceContainerLow.value_or(s.surface);
}

VeltoBevel::VeltoBevel(QWidget* child, double radius, QWidget* parent) : QWidget(parent), radius_(radius) {
    auto* layout = new QVBoxLayout(this);
    // Keeps the child off the one-pixel rim that paintEvent() draws.
    layout->setContentsMargins(1, 1, 1, 1);
    if (child) layout->addWidget(child);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, Theme::of(parent).isDark() ? 0.5f : 0.12f));
    setGraphicsEffect(shadow);
}

QColor VeltoBevel::innerTop(const QWidget* context) {
    const bool dark = Theme::of(context).isDark();
    // For an opaque light card with a channel at 0.90 this gives 0.75 + 0.25 * 0.90 = 0.975.
    return blendOver(QColor::fromRgbF(1, 1, 1, dark ? 0.06f : 0.75f), veltoCardColour(context));
}

QColor VeltoBevel::innerBottom(const QWidget* context) {
    const bool dark = Theme::of(context).isDark();
    return blendOver(QColor::fromRgbF(0, 0, 0, dark ? 0.12f : 0.03f), veltoCardColour(context));
}

void VeltoBevel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outer;
    outer.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.fillPath(outer, VeltoColors::soft(0.24, rect()));
    const QRectF innerBox = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient shade(innerBox.topLeft(), innerBox.bottomLeft());
    shade.setColorAt(0, innerTop(this));
    shade.setColorAt(0.35, veltoCardColour(this));
    shade.setColorAt(1, innerBottom(this));
    QPainterPath inner;
    // One less than the outer radius, matching the one-pixel inset, so the rim stays even round
    // the corners.
    inner.addRoundedRect(innerBox, radius_ - 1, radius_ - 1);
    p.fillPath(inner, shade);
}

}  // namespace velto
