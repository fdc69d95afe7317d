#pragma once
// The Web Mercator projection (EPSG:3857) of 256 px tiles, and the camera of a map: where a
// point lands on the screen for a centre, a zoom and a rotation, and the camera that fits a
// set of points into a viewport.
#include "places/src/place_search.h"

#include <QPointF>
#include <QSizeF>
#include <vector>

namespace velto {

struct MapCamera {
    MapPoint center{20, 0};
    double zoom = 2;
    double rotation = 0;  // degrees, clockwise: north on the screen is turned by it

    bool operator==(const MapCamera&) const = default;
};

namespace web_mercator {

inline constexpr int tileSize = 256;
inline constexpr int deepestLevel = 19;

// The point's place in the world picture at the zoom (256 * 2^zoom pixels wide).
QPointF worldPixel(MapPoint point, double zoom);
MapPoint pointOfWorldPixel(QPointF pixel, double zoom);
// Ground metres that one screen pixel covers at the latitude.
double metresPerPixel(double latitude, double zoom);

// Screen position of a point for the camera in a viewport, and back.
QPointF toScreen(const MapCamera& camera, QSizeF viewport, MapPoint point);
MapPoint toPoint(const MapCamera& camera, QSizeF viewport, QPointF screen);

// The camera (rotation 0) that shows every point with `margin` pixels on each side, at a zoom of
// at most `maxZoom`; needs at least one point.
MapCamera fit(const std::vector<MapPoint>& points, QSizeF viewport, double margin, double maxZoom);

}  // namespace web_mercator

}  // namespace velto
