#include "ui/src/controls/velto_badge.h"
#include "toolkit/src/theme.h"
#include "ui/src/controls/neon_icon.h"
#include "ui/src/velto_colours.h"
#include <QPainter>
#include <QRadialGradient>

namespace velto {

namespace {
const int glow = 6;  // room around the circle for the glow
}

VeltoBadge::VeltoBadge(QString icon, double size, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), size_(size) {
    setFixedSize(sizeHint());
}

QSize VeltoBadge::sizeHint() const { return QSize(qCeil(size_) + 2 * glow, qCeil(size_) + 2 * glow); }

void VeltoBadge::setWarning(bool warning) {
    warning_ = warning;
    update();
}

void VeltoBadge::paintEvent(QPaintEvent*) {
    const ColorScheme& s = Theme::of(this).scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(glow, glow, size_, size_);
    // The glow: the brand's middle colour fading out around the circle.
    QRadialGradient halo(circle.center(), size_ / 2 + glow);
    QColor g = QColor::fromRgba(VeltoColors::gradient[1]);
    g.setAlphaF(0.22f);
    halo.setColorAt(size_ / (size_ + 2 * glow), g);
    g.setAlphaF(0);
    halo.setColorAt(1, g);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(circle.center(), size_ / 2 + glow, size_ / 2 + glow);
    p.setBrush(VeltoColors::soft(0.85, circle));
    p.drawEllipse(circle);
    p.setBrush(s.surfaceContainerLowest.value_or(s.surface));
    p.drawEllipse(circle.adjusted(1.4, 1.4, -1.4, -1.4));
    const double icon = size_ / 2;
    p.drawImage(QRectF(circle.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
                NeonIcon::render(icon_, icon, devicePixelRatioF()));
    if (warning_) {
        p.setBrush(s.error);
        p.drawEllipse(QRectF(circle.right() - 10, circle.top() - 1, 12, 12));
    }
}

}  // namespace velto
