/*
 * Paints a glyph in a gradient by using the glyph as a mask. render() builds the picture in an
 * image of its own, and paintEvent() makes a new one on each paint and copies it to the widget.
 */
#include "ui/src/controls/neon_icon.h"
#include "toolkit/src/fixed_roles.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace velto {

NeonIcon::NeonIcon(QString icon, double size, QWidget* parent) : QWidget(parent), icon_(std::move(icon)), size_(size) {
    setFixedSize(sizeHint());
}

QImage NeonIcon::render(const QString& icon, double size, double devicePixelRatio) {
    // Rounded up so that no part pixel is cut: size 18 at ratio 1.25 gives 22.5, so 23 pixels a
    // side.
    const int side = qCeil(size * devicePixelRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, size, size);
    VeltoIcons::paint(p, box, icon, FixedRoles::actions.ink);
    // SourceIn scales the new colour by the alpha already there, so the glyph has to be drawn
    // first and the rest has to be transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, QColor::fromRgba(VeltoColors::gradient[0]));
    g.setColorAt(0.55, QColor::fromRgba(VeltoColors::gradient[1]));
    g.setColorAt(1, QColor::fromRgba(VeltoColors::gradient[2]));
    p.fillRect(box, g);
    return image;
}

void NeonIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QPointF(0, 0), render(icon_, size_, devicePixelRatioF()));
}

}  // namespace velto
