/*
 * Draws a small still map around one point, with an optional accuracy circle and a spot marker,
 * and lets mouse events pass to what lies under it. The camera is centred on the point, so the
 * marker belongs in the middle of the widget at any size. Tiles come from a cache, and each
 * arriving tile triggers a repaint.
 */
#include "map/src/ui/velto_map_preview.h"

#include "map/src/map_pin.h"
#include "map/src/map_tiles.h"
#include "map/src/ui/map_buttons.h"
#include "toolkit/src/theme.h"

#include <QPainter>

namespace velto {

// Seventeen significant digits keep different doubles apart in key_. A cache passed in is used by
// reference and must outlive the widget.
VeltoMapPreview::VeltoMapPreview(MapPoint point, std::optional<double> accuracy, double zoom, QWidget* parent, TileCache* tiles)
    : QWidget(parent),
      point_(point),
      accuracy_(accuracy),
      zoom_(zoom),
      key_(QString::number(point.x(), 'g', 17) + ',' + QString::number(point.y(), 'g', 17) + ',' + QString::number(zoom, 'g', 17)),
      tiles_(tiles ? *tiles : TileCache::instance()),
      credit_(new MapCredit(QStringLiteral("© OpenStreetMap"), false, this)) {
    setObjectName(QStringLiteral("mapPreview:") + key_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    connect(&tiles_, &TileCache::tileArrived, this, qOverload<>(&QWidget::update));
}

MapCamera VeltoMapPreview::camera() const { return MapCamera{point_, zoom_, 0}; }

bool VeltoMapPreview::showsCircle() const { return accuracy_ && *accuracy_ >= MapPin::circleFrom; }

void VeltoMapPreview::resizeEvent(QResizeEvent*) {
    const Theme& theme = Theme::of(this);
    credit_->move(width() - credit_->width() - theme.metrics.spacing.xxs, height() - credit_->height() - theme.metrics.spacing.xxs);
}

void VeltoMapPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Theme& theme = Theme::of(this);
    // This colour shows wherever a tile has not arrived yet.
    painter.fillRect(rect(), theme.scheme.surfaceContainerHighest.value_or(theme.scheme.surface));
    map_tiles::paint(painter, camera(), size(), tiles_, this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF at(width() / 2.0, height() / 2.0);
    if (showsCircle()) {
        QColor fill = theme.scheme.primary;
        fill.setAlphaF(0.14f);
        QColor edge = theme.scheme.primary;
        edge.setAlphaF(0.6f);
        painter.setPen(QPen(edge, 1.5));
        painter.setBrush(fill);
        // Turns metres into pixels at the point's latitude: 50 metres at 2 metres a pixel give a
        // radius of 25.
        const double radius = *accuracy_ / web_mercator::metresPerPixel(point_.x(), zoom_);
        painter.drawEllipse(at, radius, radius);
    }
    paintSpotMarker(painter, at, theme.scheme.error);
}

}  // namespace velto
