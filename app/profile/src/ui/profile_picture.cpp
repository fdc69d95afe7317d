/*
 * Paints the own profile as a circle, trying the picture first, then initials, then a person
 * outline. Each paint asks the profile afresh, and its changed signal only schedules a repaint, so
 * the one thing kept here is the decoded, scaled picture.
 */
#include "profile/src/ui/profile_picture.h"

#include "profile/src/velto_profile.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace velto {

ProfilePicture::ProfilePicture(double radius, VeltoProfile& profile, QWidget* parent)
    : QWidget(parent), radius_(radius), profile_(profile) {
    setFixedSize(sizeHint());
    connect(&profile_, &VeltoProfile::changed, this, qOverload<>(&QWidget::update));
}

QSize ProfilePicture::sizeHint() const {
    // Rounded up so that a fractional radius is not cut off: 20.3 gives 41, not 40.
    const int side = int(std::ceil(radius_ * 2));
    return QSize(side, side);
}

// Decoded and scaled once per picture: a paint only draws.
const QImage& ProfilePicture::coverOf(const QByteArray& bytes) {
    // The shared-data test is cheap and settles nearly every repaint; the bytes are compared only
    // when the buffers differ. Undecodable bytes leave a null cover that is remembered as well, so
    // they are not decoded again on each paint.
    if (!bytes.isSharedWith(decodedFrom_) && bytes != decodedFrom_) {
        const QImage image = QImage::fromData(bytes);
        const QSize side = QSizeF(radius_ * 2, radius_ * 2).toSize();
        cover_ = image.isNull() ? QImage() : image.scaled(side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    // Also done when the bytes were equal but held elsewhere, so the next call passes the cheap
    // test.
    decodedFrom_ = bytes;
    return cover_;
}

void ProfilePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, radius_ * 2, radius_ * 2);
    QPainterPath round;
    round.addEllipse(circle);
    const Theme& theme = Theme::of(this);
    if (const auto& bytes = profile_.picture()) {
        const QImage& cover = coverOf(*bytes);
        // A picture that cannot be decoded falls through to the initials or the outline. Otherwise
        // it is centred and clipped: at radius 40, a 300 by 200 picture is scaled to 120 by 80 and
        // drawn from x -20.
        if (!cover.isNull()) {
            p.setClipPath(round);
            p.drawImage(QPointF((circle.width() - cover.width()) / 2, (circle.height() - cover.height()) / 2), cover);
            return;
        }
    }
    if (profile_.veltoId() > 0) {
        QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
        gradient.setColorAt(0, QColor::fromRgba(VeltoColors::gradient[0]));
        gradient.setColorAt(0.55, QColor::fromRgba(VeltoColors::gradient[1]));
        gradient.setColorAt(1, QColor::fromRgba(VeltoColors::gradient[2]));
        p.fillPath(round, gradient);
        QFont font = this->font();
        font.setBold(true);
        // Radius 40 gives 32 pixels. The lower bound is there because Qt takes no pixel size of 0,
        // which a radius of 1 would give.
        font.setPixelSize(qMax(1, int(radius_ * 0.8)));
        p.setFont(font);
        p.setPen(FixedRoles::actions.ink);
        p.drawText(circle, Qt::AlignCenter, profile_.initials());
        return;
    }
    p.fillPath(round, theme.scheme.surfaceContainerHighest.value_or(theme.scheme.surface));
    const double icon = radius_ * 1.2;
    VeltoIcons::paint(p, QRectF(radius_ - icon / 2, radius_ - icon / 2, icon, icon), QStringLiteral("person"),
                      theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface));
}

}  // namespace velto
