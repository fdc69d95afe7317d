#include "toolkit/src/ui/rounded_surface.h"
#include <QPainter>
#include <QPainterPath>

namespace velto {

RoundedSurface::RoundedSurface(QColor colour, double radius, QWidget* parent)
    : QWidget(parent), colour_(colour), topRadius_(radius), bottomRadius_(radius) {}

void RoundedSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = rect();
    double t = qMin(topRadius_, r.height() / 2), b = qMin(bottomRadius_, r.height() / 2);
    QPainterPath path;
    path.moveTo(r.left(), r.top() + t);
    path.arcTo(QRectF(r.left(), r.top(), 2 * t, 2 * t), 180, -90);
    path.lineTo(r.right() - t, r.top());
    path.arcTo(QRectF(r.right() - 2 * t, r.top(), 2 * t, 2 * t), 90, -90);
    path.lineTo(r.right(), r.bottom() - b);
    path.arcTo(QRectF(r.right() - 2 * b, r.bottom() - 2 * b, 2 * b, 2 * b), 0, -90);
    path.lineTo(r.left() + b, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * b, 2 * b, 2 * b), 270, -90);
    path.closeSubpath();
    p.fillPath(path, colour_);
}

}  // namespace velto
