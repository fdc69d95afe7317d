#include "map/src/map_tiles.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace velto::map_tiles {

namespace {

int levelOf(double zoom) { return std::clamp(int(std::floor(zoom)), 0, web_mercator::deepestLevel); }

// The tile grid around the camera: the level, each tile's size on the screen, and the centre's
// place in tile units.
struct Grid {
    int level = 0;
    double side = web_mercator::tileSize;
    QPointF centre;
};

Grid gridOf(const MapCamera& camera) {
    Grid grid;
    grid.level = levelOf(camera.zoom);
    grid.side = web_mercator::tileSize * std::pow(2.0, camera.zoom - grid.level);
    grid.centre = web_mercator::worldPixel(camera.center, grid.level) / web_mercator::tileSize;
    return grid;
}

}  // namespace

QList<TileKey> visible(const MapCamera& camera, QSize viewport) {
    const Grid grid = gridOf(camera);
    // The turned viewport lies within the circle of its half diagonal.
    const double reach = std::hypot(viewport.width(), viewport.height()) / 2 / grid.side;
    const int count = 1 << grid.level;
    const int top = std::max(0, int(std::floor(grid.centre.y() - reach)));
    const int bottom = std::min(count - 1, int(std::floor(grid.centre.y() + reach)));
    const int left = int(std::floor(grid.centre.x() - reach));
    const int right = int(std::floor(grid.centre.x() + reach));
    struct Placed {
        TileKey key;
        double distance;
    };
    std::vector<Placed> placed;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right && x - left < count; ++x) {
            const int wrapped = ((x % count) + count) % count;
            const double distance = std::hypot(x + 0.5 - grid.centre.x(), y + 0.5 - grid.centre.y());
            placed.push_back({TileKey{grid.level, wrapped, y}, distance});
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.distance < b.distance; });
    QList<TileKey> keys;
    for (const Placed& tile : placed) {
        if (!keys.contains(tile.key)) keys.append(tile.key);
    }
    return keys;
}

void paint(QPainter& painter, const MapCamera& camera, QSize viewport, TileCache& cache, const QObject* viewer) {
    const QList<TileKey> keys = visible(camera, viewport);
    cache.want(viewer, keys);
    const Grid grid = gridOf(camera);
    const int count = 1 << grid.level;
    const double reach = std::hypot(viewport.width(), viewport.height()) / 2 / grid.side;
    const QPointF middle(viewport.width() / 2.0, viewport.height() / 2.0);
    // At a whole level and north up, tiles are copied onto whole pixels without resampling.
    const bool unscaled = camera.rotation == 0 && grid.side == web_mercator::tileSize;
    painter.save();
    if (!unscaled) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(middle);
        painter.rotate(camera.rotation);
    }
    const int top = std::max(0, int(std::floor(grid.centre.y() - reach)));
    const int bottom = std::min(count - 1, int(std::floor(grid.centre.y() + reach)));
    for (int y = top; y <= bottom; ++y) {
        for (int x = int(std::floor(grid.centre.x() - reach)); x <= int(std::floor(grid.centre.x() + reach)); ++x) {
            const QPixmap tile = cache.tile(TileKey{grid.level, ((x % count) + count) % count, y});
            if (tile.isNull()) continue;
            const QRectF box((x - grid.centre.x()) * grid.side, (y - grid.centre.y()) * grid.side, grid.side, grid.side);
            if (unscaled) {
                const QPointF at = middle + box.topLeft();
                painter.drawPixmap(QPoint(int(std::lround(at.x())), int(std::lround(at.y()))), tile);
            } else {
                // A sliver of overlap, so no seams show between resampled tiles.
                painter.drawPixmap(box.adjusted(0, 0, 0.5, 0.5), tile, tile.rect());
            }
        }
    }
    painter.restore();
}

}  // namespace velto::map_tiles
