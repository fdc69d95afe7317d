#pragma once
// The still map of one spot that the chat's location bubbles show: tiles centred on the point,
// the accuracy circle from 15 m on, the spot's marker and a small credit. It takes no gestures,
// and every pointer event passes through to what lies beneath (the bubble).
#include "map/src/tile_cache.h"
#include "map/src/web_mercator.h"

#include <QWidget>
#include <optional>

namespace velto {

class MapCredit;

class VeltoMapPreview : public QWidget {
    Q_OBJECT
public:
    VeltoMapPreview(MapPoint point, std::optional<double> accuracy, double zoom, QWidget* parent = nullptr,
                    TileCache* tiles = nullptr);

    // "<latitude>,<longitude>,<zoom>": a new point or zoom makes a fresh map.
    QString key() const { return key_; }
    MapCamera camera() const;
    bool showsCircle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MapPoint point_;
    std::optional<double> accuracy_;
    double zoom_;
    QString key_;
    TileCache& tiles_;
    MapCredit* credit_;
};

}  // namespace velto
