#pragma once
// A painter for shapes of one colour: smooth edges, no outline, filled with `fill`. A widget
// that paints itself as a disc, a pill or a rounded card starts with
//
//     FillPainter painter(this, theme.scheme.primaryContainer.value_or(theme.scheme.primary));
//     painter.drawEllipse(QRectF(rect()));
#include <QBrush>
#include <QPainter>

namespace velto {

class FillPainter : public QPainter {
public:
    FillPainter(QPaintDevice* device, const QBrush& fill) : QPainter(device) {
        setRenderHint(QPainter::Antialiasing);
        setPen(Qt::NoPen);
        setBrush(fill);
    }
};

}  // namespace velto
