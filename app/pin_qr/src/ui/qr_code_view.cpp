/*
 * Encodes its text once, on construction, and paints the result as black modules on a white
 * rounded square. setSide() changes the scale alone, so resizing never encodes again.
 */
#include "pin_qr/src/ui/qr_code_view.h"

#include <QPainter>
#include <cmath>

namespace velto {

QrCodeView::QrCodeView(const QString& data, int side, int margin, QWidget* parent)
    : QWidget(parent), data_(data), code_(QrCode::of(data)), side_(side), margin_(margin) {
    setObjectName("qrCode");
    setAccessibleName(QStringLiteral("QR code"));
    setFixedSize(side, side);
}

void QrCodeView::setSide(int side) {
    if (side == side_) return;
    side_ = side;
    setFixedSize(side, side);
    update();
}

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    if (code_.isEmpty()) return;
    // Smoothing serves the rounded corners above; modules need hard edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double inner = side_ - 2.0 * margin_;
    // Usually a fraction: side 180 with margin 16 and 29 modules gives 148 / 29, about 5.1. The
    // empty check above comes before this division.
    const double module = inner / code_.size();
    for (int y = 0; y < code_.size(); ++y) {
        for (int x = 0; x < code_.size(); ++x) {
            if (!code_.dark(x, y)) continue;
            // Edges rounded outward so that neighbouring modules leave no hairline between them.
            const QPointF from(margin_ + x * module, margin_ + y * module);
            const QPointF to(margin_ + (x + 1) * module, margin_ + (y + 1) * module);
            // With modules of 5.1 from 16, the first covers 16 to 22 and the second starts at 21,
            // so they overlap.
            painter.fillRect(QRectF(QPointF(std::floor(from.x()), std::floor(from.y())),
                                    QPointF(std::ceil(to.x()), std::ceil(to.y()))),
                             Qt::black);
        }
    }
}

}  // namespace velto
