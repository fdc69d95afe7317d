#include "zavevid/src/ui/circle_picture.h"

#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/velto_circles.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace velto {

CirclePicture::CirclePicture(VeltoCircles& circles, qint64 circleId, double radius, QWidget* parent)
    : QWidget(parent), circles_(circles), circleId_(circleId), radius_(radius) {
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Circle picture"));
    connect(&circles_, &VeltoCircles::changed, this, qOverload<>(&QWidget::update));
}

QSize CirclePicture::sizeHint() const {
    const int side = int(radius_ * 2);
    return {side, side};
}

void CirclePicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF disc = QRectF(rect());
    if (const std::optional<QByteArray> bytes = circles_.pictureOf(circleId_)) {
        const QImage picture = QImage::fromData(*bytes);
        if (!picture.isNull()) {
            QPainterPath round;
            round.addEllipse(disc);
            painter.setClipPath(round);
            painter.drawImage(disc, picture);
            return;
        }
    }
    const ColorScheme& scheme = Theme::of(this).scheme;
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.primaryContainer.value_or(scheme.primary));
    painter.drawEllipse(disc);
    const double inset = radius_ * 0.4;
    VeltoIcons::paint(painter, disc.adjusted(inset, inset, -inset, -inset), QStringLiteral("bubble_chart"),
                      scheme.onPrimaryContainer.value_or(scheme.onPrimary));
}

}  // namespace velto
