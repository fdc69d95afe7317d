#pragma once
// The camera of one map view, which a page may keep to move the map from outside (the spot
// picker goes to a found place with it). Until the map has been drawn there is no camera, and
// moves are ignored; so are moves the map cannot make.
#include "map/src/web_mercator.h"

#include <QObject>
#include <QSize>
#include <optional>

namespace velto {

class MapController : public QObject {
    Q_OBJECT
public:
    static constexpr double fitMargin = 56;
    static constexpr double fitMaxZoom = 16;

    explicit MapController(QObject* parent = nullptr);

    // None until the map has been drawn.
    std::optional<MapCamera> camera() const;
    bool isDrawn() const { return drawn_; }

    // Each is ignored (false) before the first frame or for a value that is not a number.
    bool moveTo(MapPoint point, double zoom);
    bool fitPoints(const std::vector<MapPoint>& points, double margin = fitMargin, double maxZoom = fitMaxZoom);
    bool rotateTo(double degrees);
    bool setCamera(const MapCamera& camera);

    // The view's side: the camera it starts with, its size and its first frame.
    void start(const MapCamera& camera);
    void setViewport(QSize viewport) { viewport_ = viewport; }
    QSize viewport() const { return viewport_; }
    void markDrawn() { drawn_ = true; }
    const MapCamera& current() const { return camera_; }

signals:
    void cameraChanged();

private:
    MapCamera camera_;
    QSize viewport_;
    bool drawn_ = false;
};

}  // namespace velto
