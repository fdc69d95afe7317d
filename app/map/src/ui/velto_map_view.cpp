/*
 * Turns pointer, wheel, key and touch input into new cameras for the controller, and draws from
 * the camera the controller then holds. Panning, zooming about a point and turning copy the
 * current camera, change it and pass it to setCamera, while the buttons go through moveTo or
 * rotateTo. The cameraChanged signal leads back here to move the marker widgets and ask for a
 * repaint. The first camera waits for a size that is not empty, because fitting pins needs the
 * viewport. Locating and refreshing run as tasks, each kept by a flag from running twice at once.
 */
#include "map/src/ui/velto_map_view.h"

#include "map/src/map_tiles.h"
#include "map/src/ui/map_buttons.h"
#include "map/src/ui/map_colours.h"
#include "map/src/ui/place_address.h"
#include "places/src/device_location.h"
#include "places/src/map_services.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/url_opener.h"

#include <QGestureEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QStyleHints>
#include <QTransform>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr double kTapSlop = 4;          // pixels a press may move and still be a tap
constexpr double kKeyPan = 64;          // pixels an arrow key moves the map
constexpr double kWheelZoomStep = 0.5;  // zoom levels per wheel notch
constexpr double kDragZoomPixels = 100; // pixels of a double-click drag per zoom level
constexpr double kFlingFrom = 300;      // pixels per second below which a drag just stops
constexpr double kFlingDecay = 0.9;     // share of the speed kept each fling frame
// Degrees per pixel of sideways drag with Ctrl held, so 180 pixels make a quarter turn.
constexpr double kRotateDragDegrees = 0.5;
constexpr auto kFlingFrame = std::chrono::milliseconds(16);
// Diameter of the own-position dot including its border: the border disc has radius 11 and the
// inner disc 11 - 3 = 8.
constexpr int kMeDot = 22;
constexpr int kMeBorder = 3;

// Turns a movement on the screen back into the directions of the unrotated world picture. With the
// map rotated by 90 degrees north points right, so a drag of (10, 0) becomes (0, -10), which is
// north in world pixels.
QPointF unturned(const MapCamera& camera, QPointF screenDelta) {
    return QTransform().rotate(-camera.rotation).map(screenDelta);
}

}  // namespace

VeltoMapView::VeltoMapView(MapViewSettings settings, QWidget* parent, TileCache* tiles)
    : QWidget(parent), settings_(std::move(settings)), tiles_(tiles ? *tiles : TileCache::instance()) {
    // A controller made here is a child of the view and goes with it. One from the settings is
    // held as a plain pointer, so it has to live as long as the view uses it.
    controller_ = settings_.controller ? settings_.controller : new MapController(this);
    setAccessibleName(QStringLiteral("Map"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    setMinimumSize(MapRoundButton::side * 2, MapRoundButton::side * 4);
    connect(&tiles_, &TileCache::tileArrived, this, qOverload<>(&QWidget::update));
    // This slot uses needle_, column_ and credit_, which buildControls creates further down, so
    // the camera must not change before the constructor is through. Markers are widgets and don't
    // follow a repaint, hence placeOverlays as well as update.
    connect(controller_, &MapController::cameraChanged, this, [this] {
        if (controller_->current().rotation != shownRotation_) {
            shownRotation_ = controller_->current().rotation;
            needle_->setRotation(shownRotation_);
        }
        placeOverlays();
        update();
    });
    buildControls();
    buildMarkers();
}

VeltoMapView::~VeltoMapView() = default;

// The key holds ids and no positions: a pin that merely moves leaves it unchanged and causes no
// refit. Sorting makes the order of the pins irrelevant, so "b" then "a" gives "a,b" just as "a"
// then "b" does.
QString VeltoMapView::fitKeyOf(const std::vector<MapPin>& pins) {
    QStringList ids;
    for (const MapPin& pin : pins) {
        if (pin.fit) ids.append(pin.id);
    }
    ids.sort();
    return ids.join(',');
}

std::vector<MapPoint> VeltoMapView::fitPoints() const {
    std::vector<MapPoint> points;
    for (const MapPin& pin : settings_.pins) {
        if (pin.fit) points.emplace_back(pin.latitude, pin.longitude);
    }
    return points;
}

void VeltoMapView::buildControls() {
    const Theme& theme = Theme::of(this);
    column_ = new QWidget(this);
    QVBoxLayout* layout = flushColumn(column_, theme.metrics.spacing.m);
    me_ = new MapRoundButton(QStringLiteral("my_location"), QStringLiteral("Where I am"), theme.scheme.primary, column_);
    connect(me_, &QAbstractButton::clicked, this, &VeltoMapView::goToMe);
    layout->addWidget(me_);
    needle_ = new NorthNeedleButton(column_);
    connect(needle_, &QAbstractButton::clicked, this, &VeltoMapView::pointNorthUp);
    layout->addWidget(needle_);
    zoom_ = new MapZoomPanel(column_);
    connect(zoom_->zoomIn(), &QAbstractButton::clicked, this, [this] { zoomBy(1); });
    connect(zoom_->zoomOut(), &QAbstractButton::clicked, this, [this] { zoomBy(-1); });
    layout->addWidget(zoom_);
    refresh_ = new MapRoundButton(QStringLiteral("refresh"), settings_.refreshTooltip, theme.scheme.primary, column_);
    connect(refresh_, &QAbstractButton::clicked, this, &VeltoMapView::refresh);
    layout->addWidget(refresh_);
    // The two optional buttons are always created and only hidden, so that rebuild can switch them
    // on or off with new settings.
    me_->setVisible(settings_.showMe);
    refresh_->setVisible(bool(settings_.onRefresh));

    credit_ = new MapCredit(QStringLiteral("© OpenStreetMap contributors"), true, this);
    connect(credit_, &QAbstractButton::clicked, this, [] { UrlOpener::open(QUrl(map_services::attributionUrl())); });
}

void VeltoMapView::buildMarkers() {
    // Deletion is put off until control is back in the event loop, so a marker whose own click led
    // to this rebuild is not destroyed while its handler still runs.
    for (MapPinMarker* marker : markers_) marker->deleteLater();
    markers_.clear();
    for (const MapPin& pin : settings_.pins) {
        auto* marker = new MapPinMarker(pin, this);
        // A child added to a parent that is already visible stays hidden until shown, which is the
        // case on a rebuild.
        marker->show();
        markers_.push_back(marker);
    }
    // Markers sit under the controls; Tab reaches them in drawing order, then the controls.
    column_->raise();
    // New markers are stacked above their older siblings, so the credit too has to be lifted again
    // after each build.
    credit_->raise();
    placeOverlays();
}

// Replaces the settings but keeps the present controller, whatever the new settings name, because
// the signal connection and the current camera belong to it. The refit decision must be made
// before lastFitKey_ is overwritten below.
void VeltoMapView::rebuild(MapViewSettings settings) {
    const QString key = fitKeyOf(settings.pins);
    const bool anyFit = std::any_of(settings.pins.begin(), settings.pins.end(), [](const MapPin& pin) { return pin.fit; });
    const bool refitNow = settings.refit && anyFit && key != lastFitKey_;
    MapController* controller = controller_;
    settings_ = std::move(settings);
    settings_.controller = controller;
    me_->setVisible(settings_.showMe);
    refresh_->setVisible(bool(settings_.onRefresh));
    refresh_->setToolTip(settings_.refreshTooltip);
    refresh_->setAccessibleName(settings_.refreshTooltip);
    buildMarkers();
    update();
    // The key is stored even when refit is off, so turning refit on later with the same pins moves
    // nothing. With no fitted pin the old key stays: if pins "a,b" vanish and come back, the
    // camera is not refitted.
    if (anyFit) lastFitKey_ = key;
    if (refitNow) {
        // fitNow reads the settings afresh when it runs, so a further rebuild in the meantime is
        // taken into account.
        Deferred::afterThisFrame(guardedCallback(this, [this] { fitNow(); }));
    }
}

// Sets the first camera, once, as soon as the view has a size; resizeEvent and paintEvent both
// call it and later calls return at once. An explicit center wins over the pins. Otherwise two or
// more fitted pins are framed together, a single one is centred at the settings' zoom, and with
// none the map starts at latitude 20, longitude 0, zoom 2.
void VeltoMapView::startCamera() {
    if (started_ || size().isEmpty()) return;
    started_ = true;
    controller_->setViewport(size());
    const std::vector<MapPoint> points = fitPoints();
    MapCamera camera;
    if (!settings_.center && points.size() >= 2) {
        camera = web_mercator::fit(points, QSizeF(size()), MapController::fitMargin, MapController::fitMaxZoom);
    } else {
        camera.center = settings_.center ? *settings_.center : points.empty() ? MapPoint(20, 0) : points.front();
        camera.zoom = settings_.center || !points.empty() ? settings_.zoom : 2;
    }
    camera.rotation = 0;
    // Recorded even if an explicit center was used, so a first rebuild with the same pins doesn't
    // pull the camera away from it.
    if (!points.empty()) lastFitKey_ = fitKeyOf(settings_.pins);
    controller_->start(camera);
}

// A single point has no extent to fit, so it is centred at the settings' zoom. If the fitted pins
// are gone by the time this runs, the camera stays where it is and the key becomes empty.
void VeltoMapView::fitNow() {
    const std::vector<MapPoint> points = fitPoints();
    lastFitKey_ = fitKeyOf(settings_.pins);
    if (points.size() == 1) {
        controller_->moveTo(points.front(), settings_.zoom);
    } else if (points.size() >= 2) {
        controller_->fitPoints(points);
    }
}

QPointF VeltoMapView::screenOf(MapPoint point) const { return web_mercator::toScreen(camera(), QSizeF(size()), point); }

MapPoint VeltoMapView::pointAt(QPointF screen) const { return web_mercator::toPoint(camera(), QSizeF(size()), screen); }

std::vector<std::pair<QString, double>> VeltoMapView::circles() const {
    std::vector<std::pair<QString, double>> shown;
    for (const MapPin& pin : settings_.pins) {
        // Reads accuracy without a check, as paintEvent does, so hasCircle may only be true for a
        // pin whose accuracy is set.
        if (pin.hasCircle()) shown.emplace_back(pin.id, *pin.accuracy);
    }
    return shown;
}

// Puts the child widgets where the current camera and size want them: each marker centred on its
// pin, the button column at the top right, the credit at the bottom left. It has to run after a
// change of camera, size, markers or visible buttons.
void VeltoMapView::placeOverlays() {
    for (MapPinMarker* marker : markers_) {
        const QPointF at = screenOf(MapPoint(marker->pin().latitude, marker->pin().longitude));
        const QSize side = marker->markerSize();
        marker->move(int(std::lround(at.x() - side.width() / 2.0)), int(std::lround(at.y() - side.height() / 2.0)));
    }
    const Theme& theme = Theme::of(this);
    // The column's width enters the position below, so it is first fitted to the buttons that are
    // visible now.
    column_->adjustSize();
    column_->move(width() - column_->width() - theme.metrics.spacing.m, theme.metrics.spacing.m);
    credit_->move(theme.metrics.spacing.xs, height() - credit_->height() - theme.metrics.spacing.xs);
}

void VeltoMapView::resizeEvent(QResizeEvent*) {
    // Only the first usable size has an effect here; later sizes reach the controller through
    // setViewport.
    startCamera();
    controller_->setViewport(size());
    placeOverlays();
}

// Paints from back to front: background, tiles, accuracy circles, own position, tapped spot. Pins
// are child widgets and so appear above all of this.
void VeltoMapView::paintEvent(QPaintEvent*) {
    startCamera();
    QPainter painter(this);
    const Theme& theme = Theme::of(this);
    painter.fillRect(rect(), theme.scheme.surfaceContainerHighest.value_or(theme.scheme.surface));
    map_tiles::paint(painter, camera(), size(), tiles_, this);
    painter.setRenderHint(QPainter::Antialiasing);

    QColor fill = theme.scheme.primary;
    fill.setAlphaF(0.12f);
    QColor edge = theme.scheme.primary;
    edge.setAlphaF(0.55f);
    painter.setPen(QPen(edge, 1.5));
    painter.setBrush(fill);
    for (const MapPin& pin : settings_.pins) {
        if (!pin.hasCircle()) continue;
        // Converts metres to pixels at the pin's own latitude. At zoom 15 a pixel covers about
        // 4.78 m on the equator, so 100 m gives a radius of about 21 pixels; at latitude 60 it is
        // about 42.
        const double radius = *pin.accuracy / web_mercator::metresPerPixel(pin.latitude, camera().zoom);
        painter.drawEllipse(screenOf(MapPoint(pin.latitude, pin.longitude)), radius, radius);
    }
    if (myLocation_) {
        const QPointF at = screenOf(*myLocation_);
        painter.setPen(Qt::NoPen);
        painter.setBrush(map_colours::shadow);
        painter.drawEllipse(at + QPointF(0, 1.5), kMeDot / 2.0 + 1, kMeDot / 2.0 + 1);
        painter.setBrush(map_colours::meBorder);
        painter.drawEllipse(at, kMeDot / 2.0, kMeDot / 2.0);
        painter.setBrush(map_colours::meDot);
        painter.drawEllipse(at, kMeDot / 2.0 - kMeBorder, kMeDot / 2.0 - kMeBorder);
    }
    if (tappedSpot_) paintSpotMarker(painter, screenOf(*tappedSpot_), theme.scheme.error);
    controller_->markDrawn();
}

// Moves the map content by screenDelta, so the centre goes the opposite way: dragging right on an
// unrotated map shifts the centre west.
void VeltoMapView::panBy(QPointF screenDelta) {
    const MapCamera& now = camera();
    const QPointF centre = web_mercator::worldPixel(now.center, now.zoom) - unturned(now, screenDelta);
    MapCamera moved = now;
    moved.center = web_mercator::pointOfWorldPixel(centre, now.zoom);
    controller_->setCamera(moved);
}

// Zooms while keeping the place under `screen` where it is. That place is read with the old
// camera, then the centre is chosen so that, at the new zoom, the place again lies at the same
// screen offset from it.
void VeltoMapView::zoomAround(double newZoom, QPointF screen) {
    const MapCamera& now = camera();
    const MapPoint held = pointAt(screen);
    const QPointF fromCentre = screen - QPointF(width() / 2.0, height() / 2.0);
    MapCamera zoomed = now;
    zoomed.zoom = newZoom;
    zoomed.center = web_mercator::pointOfWorldPixel(web_mercator::worldPixel(held, newZoom) - unturned(now, fromCentre), newZoom);
    controller_->setCamera(zoomed);
}

void VeltoMapView::rotateBy(double degrees) {
    MapCamera turned = camera();
    // fmod keeps the sign, so the result lies strictly between -360 and 360: 350 + 20 gives 10,
    // and -350 - 20 gives -10.
    turned.rotation = std::fmod(turned.rotation + degrees, 360.0);
    controller_->setCamera(turned);
}

void VeltoMapView::zoomBy(double step) {
    const MapCamera& now = camera();
    // Keeps the target within the buttons' range: a step of 1 from 18.6 ends at 19. Wheel, pinch
    // and drag go through zoomAround and are not limited here.
    controller_->moveTo(now.center, std::clamp(now.zoom + step, minButtonZoom, maxButtonZoom));
}

void VeltoMapView::pointNorthUp() {
    controller_->rotateTo(0);
    // Sets the needle upright at once instead of waiting for cameraChanged, and records the angle
    // so that the slot sees no difference when the camera reaches 0.
    shownRotation_ = 0;
    needle_->setRotation(0);
}

// Presses during a running request are ignored until locating_ is cleared, which happens after
// success and failure alike.
void VeltoMapView::goToMe() {
    if (locating_) return;
    locating_ = true;
    me_->setBusy(true);
    startOwnedTask(this, QStringLiteral("where I am"), [this]() -> QCoro::Task<> {
        auto locating = attempt(guarded(this, DeviceLocation::current()));
        const Attempt<LocationFix> fix = co_await locating;
        if (fix) {
            myLocation_ = MapPoint(fix->latitude, fix->longitude);
            controller_->moveTo(*myLocation_, meZoom);
            update();
        } else if (const std::optional<LocationProblem> problem = fix.failureAs<LocationProblem>()) {
            NotificationBar::show(this, problem->message);
        }
        // Other failures leave the map as it was.
        locating_ = false;
        me_->setBusy(false);
    });
}

void VeltoMapView::refresh() {
    if (refreshing_ || !settings_.onRefresh) return;
    refreshing_ = true;
    refresh_->setBusy(true);
    refresh_->setEnabled(false);
    startOwnedTask(this, QStringLiteral("map refresh"), [this]() -> QCoro::Task<> {
        // A failing refresh only ends the refreshing state.
        auto refreshing = attempt([&] { return guarded(this, settings_.onRefresh()); });
        co_await refreshing;
        refreshing_ = false;
        refresh_->setBusy(false);
        refresh_->setEnabled(true);
    });
}

void VeltoMapView::tap(MapPoint point) {
    if (settings_.onTap) {
        // Called through a copy, because the page may call rebuild from inside it; that replaces
        // settings_ and would destroy the function while it is running.
        const std::function<void(MapPoint)> onTap = settings_.onTap;
        onTap(point);
        return;
    }
    tappedSpot_ = point;
    update();
    std::function<std::vector<QWidget*>(QWidget*)> actions;
    if (settings_.tapActions) {
        // The page's builder and the point are captured by value, so the sheet's actions don't
        // depend on settings_ staying the same.
        actions = [build = settings_.tapActions, point](QWidget* sheet) { return build(sheet, point); };
    }
    const bool lookUp = settings_.lookUp;
    startOwnedTask(this, QStringLiteral("map address"), [this, point, actions, lookUp]() -> QCoro::Task<> {
        auto showing = guarded(this, showPlaceAddress(this, point, actions, lookUp));
        co_await showing;
        // Another tap may have set a newer spot while this sheet was open; that marker must not be
        // removed when the older sheet ends.
        if (tappedSpot_ == point) {
            tappedSpot_.reset();
            update();
        }
    });
}

void VeltoMapView::stopFling() {
    fling_.cancel();
    velocity_ = QPointF();
}

// One frame of the glide: slow down, then pan by the distance covered in 16 ms. From 1000 pixels
// per second the first step pans 900 * 0.016 = 14.4 pixels, and the 25th falls below the limit of
// 300 / 4 = 75 and ends the glide.
void VeltoMapView::flingStep() {
    velocity_ *= kFlingDecay;
    if (std::hypot(velocity_.x(), velocity_.y()) < kFlingFrom / 4) {
        stopFling();
        return;
    }
    panBy(velocity_ * (kFlingFrame.count() / 1000.0));
}

void VeltoMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    // Also zeroes the velocity, so a drag that only rotates can't glide on with the speed of an
    // earlier pan.
    stopFling();
    // A new press drops the waiting tap of the click before it, even if it doesn't turn out to be
    // a double-click.
    pendingTap_.cancel();
    pressedAt_ = event->position();
    lastPointer_ = event->position();
    dragged_ = false;
    moveClock_.start();
}

void VeltoMapView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // The second press: a release without moving zooms in there, a drag zooms up and down. The
    // first click's tap never happens.
    stopFling();
    pendingTap_.cancel();
    pressedAt_ = event->position();
    lastPointer_ = event->position();
    dragged_ = false;
    zoomDrag_ = true;
    zoomDragStart_ = camera().zoom;
}

void VeltoMapView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_) return QWidget::mouseMoveEvent(event);
    const QPointF at = event->position();
    // The slop is measured as the sum of both axes, so a move of 3 across and 2 down is already a
    // drag. Once set, dragged_ stays set until the next press, even if the pointer returns.
    if (!dragged_ && (at - *pressedAt_).manhattanLength() > kTapSlop) dragged_ = true;
    if (dragged_) {
        const QPointF delta = at - lastPointer_;
        if (zoomDrag_) {
            // Computed from the start zoom and the whole distance since the press, not step by
            // step: from zoom 12, 50 pixels down gives 12.5 and going back up returns to 12. The
            // pressed place stays fixed.
            zoomAround(zoomDragStart_ + (at.y() - pressedAt_->y()) / kDragZoomPixels, *pressedAt_);
        } else if (event->modifiers() & Qt::ControlModifier) {
            rotateBy(delta.x() * kRotateDragDegrees);
        } else {
            panBy(delta);
            // Two moves can fall within the same millisecond, so at least 1 ms is assumed to avoid
            // dividing by zero. A step of 8 pixels after 16 ms counts as 500 pixels per second.
            const double seconds = std::max<qint64>(1, moveClock_.restart()) / 1000.0;
            velocity_ = delta / seconds;
        }
    }
    lastPointer_ = at;
}

void VeltoMapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressedAt_) return QWidget::mouseReleaseEvent(event);
    const QPointF at = event->position();
    const bool wasZoomDrag = zoomDrag_;
    pressedAt_.reset();
    zoomDrag_ = false;
    if (wasZoomDrag) {
        if (!dragged_) zoomAround(camera().zoom + 1, at);
        return;
    }
    if (!dragged_) {
        // Held until a second press could no longer make it a double-click.
        const MapPoint point = pointAt(at);
        const std::chrono::milliseconds interval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        pendingTap_ = Timer::singleShot(interval, [this, point] { tap(point); }, this);
        return;
    }
    // A drag that was still moving when let go glides on.
    if (moveClock_.elapsed() < 100 && std::hypot(velocity_.x(), velocity_.y()) > kFlingFrom) {
        fling_ = Timer::periodic(kFlingFrame, [this] { flingStep(); }, this);
    }
}

void VeltoMapView::wheelEvent(QWheelEvent* event) {
    // A wheel notch is 120 units. Finer devices send fractions, so 30 units zoom by a quarter
    // notch, 0.125 levels.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    stopFling();
    zoomAround(camera().zoom + notches * kWheelZoomStep, event->position());
    event->accept();
}

void VeltoMapView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    // An arrow key moves the view in its direction, so the content is panned the other way.
    case Qt::Key_Left: panBy(QPointF(kKeyPan, 0)); break;
    case Qt::Key_Right: panBy(QPointF(-kKeyPan, 0)); break;
    case Qt::Key_Up: panBy(QPointF(0, kKeyPan)); break;
    case Qt::Key_Down: panBy(QPointF(0, -kKeyPan)); break;
    case Qt::Key_Plus:
    // The equals key counts as plus because many keyboards have both on one key, with plus needing
    // Shift.
    case Qt::Key_Equal: zoomBy(1); break;
    case Qt::Key_Minus: zoomBy(-1); break;
    default: return QWidget::keyPressEvent(event);
    }
    event->accept();
}

// Applies what changed in the pinch since its last event and returns false if the event carries no
// pinch, so that event() hands it on to QWidget.
bool VeltoMapView::gesture(QGestureEvent* event) {
    auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    if (!pinch) return false;
    stopFling();
    const QPointF centre = mapFromGlobal(pinch->centerPoint());
    // The factor is relative to the previous event, and doubling the scale is one zoom level,
    // hence log2: a factor of 2 adds 1. A factor of 0 has no logarithm and is skipped.
    if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged && pinch->scaleFactor() > 0)
        zoomAround(camera().zoom + std::log2(pinch->scaleFactor()), centre);
    if (pinch->changeFlags() & QPinchGesture::RotationAngleChanged)
        rotateBy(pinch->rotationAngle() - pinch->lastRotationAngle());
    if (pinch->changeFlags() & QPinchGesture::CenterPointChanged) panBy(pinch->centerPoint() - pinch->lastCenterPoint());
    event->accept(pinch);
    return true;
}

bool VeltoMapView::event(QEvent* event) {
    if (event->type() == QEvent::Gesture && gesture(static_cast<QGestureEvent*>(event))) return true;
    if (event->type() == QEvent::NativeGesture) {
        auto* native = static_cast<QNativeGestureEvent*>(event);
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            // A native zoom reports the change in scale, not the scale itself: 0.1 means 1.1 times
            // as large, about 0.14 levels.
            zoomAround(camera().zoom + std::log2(1 + native->value()), native->position());
            return true;
        }
        if (native->gestureType() == Qt::RotateNativeGesture) {
            rotateBy(native->value());
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace velto
