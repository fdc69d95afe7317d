#pragma once
// Draws the tiles of a camera, turned about the viewport's centre, and tells the cache which
// tiles the viewer shows (centre first). A fractional zoom draws the level below enlarged;
// beyond the deepest level its tiles are enlarged further. Missing tiles leave their square
// blank.
#include "map/src/tile_cache.h"
#include "map/src/web_mercator.h"

#include <QSize>

class QPainter;

namespace velto::map_tiles {

// The tiles a camera shows in the viewport, centre first.
QList<TileKey> visible(const MapCamera& camera, QSize viewport);

void paint(QPainter& painter, const MapCamera& camera, QSize viewport, TileCache& cache, const QObject* viewer);

}  // namespace velto::map_tiles
