#include "ui/src/controls/velto_bevel.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_colours.h"
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velto {

namespace {
// The brand-gradient rim around the inner shape.
constexpr int rim = 1;
}  // namespace

QColor veltoCardColour(const QWidget* context) {
    const ColorScheme& s = Theme::of(context).scheme;
    return s.surfaceContainerLow.value_or(s.surface);
}

VeltoBevel::VeltoBevel(QWidget* child, double radius, QWidget* parent) : QWidget(parent), radius_(radius) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(rim, rim, rim, rim);
    if (child) layout->addWidget(child);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 4);
    shadow->setColor(veltoShadow(Theme::of(parent), Theme::of(parent).isDark() ? 0.5 : 0.12));
    setGraphicsEffect(shadow);
}

QColor VeltoBevel::innerTop(const QWidget* context) {
    const bool dark = Theme::of(context).isDark();
    return blendOver(veltoHighlight(dark ? 0.06 : 0.75), veltoCardColour(context));
}

QColor VeltoBevel::innerBottom(const QWidget* context) {
    const bool dark = Theme::of(context).isDark();
    return blendOver(veltoShadow(Theme::of(context), dark ? 0.12 : 0.03), veltoCardColour(context));
}

void VeltoBevel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outer;
    outer.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.fillPath(outer, VeltoColors::soft(0.24, rect()));
    const QRectF innerBox = QRectF(rect()).adjusted(rim, rim, -rim, -rim);
    QLinearGradient shade(innerBox.topLeft(), innerBox.bottomLeft());
    shade.setColorAt(0, innerTop(this));
    shade.setColorAt(0.35, veltoCardColour(this));
    shade.setColorAt(1, innerBottom(this));
    QPainterPath inner;
    inner.addRoundedRect(innerBox, radius_ - rim, radius_ - rim);
    p.fillPath(inner, shade);
}

}  // namespace velto
