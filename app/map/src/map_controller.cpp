#include "map/src/map_controller.h"

#include <cmath>

namespace velto {

namespace {

bool sound(const MapCamera& camera) {
    return std::isfinite(camera.center.x()) && std::isfinite(camera.center.y()) && std::isfinite(camera.zoom) &&
           std::isfinite(camera.rotation);
}

}  // namespace

MapController::MapController(QObject* parent) : QObject(parent) {}

std::optional<MapCamera> MapController::camera() const { return drawn_ ? std::optional<MapCamera>(camera_) : std::nullopt; }

void MapController::start(const MapCamera& camera) {
    camera_ = camera;
    emit cameraChanged();
}

bool MapController::setCamera(const MapCamera& camera) {
    if (!drawn_ || !sound(camera)) return false;
    if (camera == camera_) return true;
    camera_ = camera;
    emit cameraChanged();
    return true;
}

bool MapController::moveTo(MapPoint point, double zoom) {
    MapCamera moved = camera_;
    moved.center = point;
    moved.zoom = zoom;
    return setCamera(moved);
}

bool MapController::fitPoints(const std::vector<MapPoint>& points, double margin, double maxZoom) {
    if (points.empty() || viewport_.isEmpty()) return false;
    MapCamera fitted = web_mercator::fit(points, QSizeF(viewport_), margin, maxZoom);
    fitted.rotation = camera_.rotation;
    return setCamera(fitted);
}

bool MapController::rotateTo(double degrees) {
    MapCamera turned = camera_;
    turned.rotation = degrees;
    return setCamera(turned);
}

}  // namespace velto
