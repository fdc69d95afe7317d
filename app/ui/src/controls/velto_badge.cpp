/*
 * Paints a round feature badge in layers: a fading halo, a gradient disc, a smaller face disc that
 * leaves a thin rim, the icon and an optional warning dot. paintEvent gathers what the picture
 * depends on into a key and passes it to keptPicture with paintBadge as the painter. The widget is
 * larger than the circle by the glow's width on every side.
 */
#include "ui/src/controls/velto_badge.h"
#include "toolkit/src/theme.h"
#include "ui/src/controls/neon_icon.h"
#include "ui/src/kept_picture.h"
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
    const QColor face = s.surfaceContainerLowest.value_or(s.surface);
    const qreal ratio = devicePixelRatioF();
    // Whatever changes the picture has to be part of this key. Without a warning the error colour
    // is entered as 0, so it does not affect the key while no dot is drawn.
    const QString key = QStringLiteral("velto-badge:%1:%2@%3:%4:%5")
                            .arg(icon_)
                            .arg(size_)
                            .arg(ratio)
                            .arg(face.rgba(), 0, 16)
                            .arg(warning_ ? s.error.rgba() : QRgb(0), 0, 16);
    QPainter(this).drawPixmap(0, 0, keptPicture(key, size(), ratio, [&](QPainter& p) { paintBadge(p, face, s.error, ratio); }));
}

void VeltoBadge::paintBadge(QPainter& p, const QColor& face, const QColor& warningColour, qreal ratio) const {
    const QRectF circle(glow, glow, size_, size_);
    // The glow: the brand's middle colour fading out around the circle.
    QRadialGradient halo(circle.center(), size_ / 2 + glow);
    QColor g = QColor::fromRgba(VeltoColors::gradient[1]);
    g.setAlphaF(0.22f);
    // Full strength sits at the circle's edge: for size 38 that is 38 / 50 = 0.76 of the halo's
    // radius of 25.
    halo.setColorAt(size_ / (size_ + 2 * glow), g);
    g.setAlphaF(0);
    halo.setColorAt(1, g);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(circle.center(), size_ / 2 + glow, size_ / 2 + glow);
    p.setBrush(VeltoColors::soft(0.85, circle));
    p.drawEllipse(circle);
    p.setBrush(face);
    p.drawEllipse(circle.adjusted(1.4, 1.4, -1.4, -1.4));
    const double icon = size_ / 2;
    p.drawImage(QRectF(circle.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), NeonIcon::render(icon_, icon, ratio));
    if (warning_) {
        p.setBrush(warningColour);
        // For size 38 the dot spans 34 to 46 across and 5 to 17 down, past the circle but within
        // the 50-unit widget thanks to the glow's margin.
        p.drawEllipse(QRectF(circle.right() - 10, circle.top() - 1, 12, 12));
    }
}

}  // namespace velto
