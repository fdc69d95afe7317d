/*
 * Converts between coordinates, pixels of a square world picture and screen positions. A MapPoint
 * carries latitude in x and longitude in y, whereas in world pixels x grows eastwards and y
 * southwards from the top left corner. The screen functions go through world pixels, turning
 * offsets about the camera's centre, and fit measures its points at zoom 0.
 */
#include "map/src/web_mercator.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::web_mercator {

namespace {

// Latitudes beyond this have no place on the square world picture.
constexpr double kLatitudeLimit = 85.05112878;

double worldSize(double zoom) { return tileSize * std::pow(2.0, zoom); }

}  // namespace

QPointF worldPixel(MapPoint point, double zoom) {
    const double size = worldSize(zoom);
    // At the poles the formula below has no finite value, hence the clamp. Longitude is not
    // limited, so 190 degrees lands beyond the right edge.
    const double latitude = std::clamp(point.x(), -kLatitudeLimit, kLatitudeLimit) * std::numbers::pi / 180;
    const double x = (point.y() + 180) / 360 * size;
    const double y = (1 - std::log(std::tan(latitude) + 1 / std::cos(latitude)) / std::numbers::pi) / 2 * size;
    return {x, y};
}

// Inverse of worldPixel. A pixel outside the picture gives a longitude beyond 180 degrees: x = 300
// at zoom 0 gives about 241.9.
MapPoint pointOfWorldPixel(QPointF pixel, double zoom) {
    const double size = worldSize(zoom);
    const double longitude = pixel.x() / size * 360 - 180;
    const double n = std::numbers::pi * (1 - 2 * pixel.y() / size);
    const double latitude = std::atan(std::sinh(n)) * 180 / std::numbers::pi;
    return {latitude, longitude};
}

double metresPerPixel(double latitude, double zoom) {
    constexpr double kEquatorMetres = 40075016.686;
    return kEquatorMetres * std::cos(latitude * std::numbers::pi / 180) / worldSize(zoom);
}

// The offset is turned before the viewport's middle is added, so the centre stays put. At rotation
// 90 a point 10 pixels north appears 10 pixels right of the middle.
QPointF toScreen(const MapCamera& camera, QSizeF viewport, MapPoint point) {
    const QPointF offset = worldPixel(point, camera.zoom) - worldPixel(camera.center, camera.zoom);
    const QPointF turned = QTransform().rotate(camera.rotation).map(offset);
    return turned + QPointF(viewport.width() / 2, viewport.height() / 2);
}

MapPoint toPoint(const MapCamera& camera, QSizeF viewport, QPointF screen) {
    const QPointF turned = screen - QPointF(viewport.width() / 2, viewport.height() / 2);
    const QPointF offset = QTransform().rotate(-camera.rotation).map(turned);
    return pointOfWorldPixel(worldPixel(camera.center, camera.zoom) + offset, camera.zoom);
}

MapCamera fit(const std::vector<MapPoint>& points, QSizeF viewport, double margin, double maxZoom) {
    QPointF low = worldPixel(points.front(), 0);
    QPointF high = low;
    for (const MapPoint& point : points) {
        const QPointF pixel = worldPixel(point, 0);
        low = QPointF(std::min(low.x(), pixel.x()), std::min(low.y(), pixel.y()));
        high = QPointF(std::max(high.x(), pixel.x()), std::max(high.y(), pixel.y()));
    }
    // Stays at least 1 when the margins exceed the viewport, which keeps the logarithms below
    // defined.
    const double width = std::max(1.0, viewport.width() - 2 * margin);
    const double height = std::max(1.0, viewport.height() - 2 * margin);
    const double spanX = high.x() - low.x();
    const double spanY = high.y() - low.y();
    double zoom = maxZoom;
    // A span doubles with each level: 2 pixels at zoom 0 fill 512 at zoom 8. A zero span sets no
    // limit, so identical points get maxZoom.
    if (spanX > 0) zoom = std::min(zoom, std::log2(width / spanX));
    if (spanY > 0) zoom = std::min(zoom, std::log2(height / spanY));
    MapCamera camera;
    camera.zoom = zoom;
    // The middle is taken in pixels, not degrees, so the outermost points end up equally far from
    // the centre.
    camera.center = pointOfWorldPixel((low + high) / 2, 0);
    return camera;
}

}  // namespace velto::web_mercator
