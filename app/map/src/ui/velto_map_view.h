#pragma once
// The one interactive map of the suite: raster tiles with the page's pins (real child widgets
// that take clicks and Tab), their accuracy circles, the member's own position and a tapped
// spot's marker; the camera fitted to the pins, re-fitted when the set of fitted pins changes;
// the button column ("Where I am", north up, zoom, an optional refresh) and the credit plate.
// A tap goes to the page's own action or opens the address sheet of the point. The friends map,
// the find-device page and the spot picker stand on it.
#include "map/src/map_controller.h"
#include "map/src/map_pin.h"
#include "map/src/tile_cache.h"
#include "toolkit_core/src/timers.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QGestureEvent;

namespace velto {

class MapCredit;
class MapPinMarker;
class MapRoundButton;
class MapZoomPanel;
class NorthNeedleButton;

struct MapViewSettings {
    std::function<QCoro::Task<>()> onRefresh;  // shows the refresh button when given
    QString refreshTooltip = QStringLiteral("Refresh");
    bool lookUp = true;  // the address sheet looks the tapped point up
    // Extra controls of the address sheet for the tapped point, under the sheet's content.
    std::function<std::vector<QWidget*>(QWidget* sheet, MapPoint point)> tapActions;
    std::vector<MapPin> pins;  // in drawing order
    std::optional<MapPoint> center;
    double zoom = 15;  // the start zoom, and the zoom for a single fitted pin
    std::function<void(MapPoint)> onTap;  // replaces the address sheet
    bool showMe = true;
    bool refit = true;
    MapController* controller = nullptr;  // the view makes its own when none is given
};

class VeltoMapView : public QWidget {
    Q_OBJECT
public:
    static constexpr double minButtonZoom = 2;
    static constexpr double maxButtonZoom = 19;
    static constexpr double meZoom = 15;

    explicit VeltoMapView(MapViewSettings settings, QWidget* parent = nullptr, TileCache* tiles = nullptr);
    ~VeltoMapView() override;

    // The page hands in new values; pins are rebuilt and the camera re-fitted when it should be.
    void rebuild(MapViewSettings settings);

    MapController& controller() const { return *controller_; }
    const MapCamera& camera() const { return controller_->current(); }
    std::optional<MapPoint> myLocation() const { return myLocation_; }
    std::optional<MapPoint> tappedSpot() const { return tappedSpot_; }
    bool isLocating() const { return locating_; }
    bool isRefreshing() const { return refreshing_; }
    const QString& lastFitKey() const { return lastFitKey_; }
    std::vector<MapPinMarker*> markers() const { return markers_; }
    // The circles drawn now: each pin's point with its radius in metres.
    std::vector<std::pair<QString, double>> circles() const;
    QPointF screenOf(MapPoint point) const;
    MapPoint pointAt(QPointF screen) const;

    // The fit key: the ids of the fitted pins, sorted, joined with ",".
    static QString fitKeyOf(const std::vector<MapPin>& pins);

    // The button column's actions, as their presses run them.
    void goToMe();
    void pointNorthUp();
    void zoomBy(double step);
    void refresh();
    void tap(MapPoint point);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void buildMarkers();
    void placeOverlays();
    void startCamera();
    void fitNow();
    void panBy(QPointF screenDelta);
    void zoomAround(double newZoom, QPointF screen);
    void rotateBy(double degrees);
    void stopFling();
    void flingStep();
    bool gesture(QGestureEvent* event);
    std::vector<MapPoint> fitPoints() const;

    MapViewSettings settings_;
    TileCache& tiles_;
    MapController* controller_ = nullptr;
    bool started_ = false;
    std::optional<MapPoint> myLocation_;
    std::optional<MapPoint> tappedSpot_;
    bool locating_ = false;
    bool refreshing_ = false;
    QString lastFitKey_;
    double shownRotation_ = 0;

    std::vector<MapPinMarker*> markers_;
    MapRoundButton* me_ = nullptr;
    NorthNeedleButton* needle_ = nullptr;
    MapZoomPanel* zoom_ = nullptr;
    MapRoundButton* refresh_ = nullptr;
    QWidget* column_ = nullptr;
    MapCredit* credit_ = nullptr;

    // The pointer's drag: where it went down, where it was last, and whether it moved enough to
    // be no tap. A double-click held down zooms as it drags up and down.
    std::optional<QPointF> pressedAt_;
    QPointF lastPointer_;
    bool dragged_ = false;
    bool zoomDrag_ = false;
    double zoomDragStart_ = 0;
    QPointF velocity_;  // pixels per second of the last drag moves
    QElapsedTimer moveClock_;
    Timer fling_;
    Timer pendingTap_;  // a click's tap, until the double-click interval has passed
};

}  // namespace velto
