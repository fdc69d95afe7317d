#include "find_device/src/ui/find_panel.h"

#include "toolkit/src/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace velto {

FindPanel::FindPanel(QColor fill, std::optional<QColor> border, double radius, QWidget* parent)
    : QWidget(parent), fill_(fill), border_(border), radius_(radius) {
    setContentsMargins(Theme::of(parent).metrics.padding.card);
}

void FindPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    painter.fillPath(box, fill_);
    if (border_) {
        painter.setPen(QPen(*border_, 1));
        painter.drawPath(box);
    }
}

}  // namespace velto
