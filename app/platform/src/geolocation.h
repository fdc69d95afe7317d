#pragma once
// The device's geolocation as the app sees it: whether the location service is on, the
// permission, one position within a time limit, and a stream of positions. The machine's own
// source is the desktop's location service through Qt Positioning; a recorded track or a test
// may put a source of its own in its place.
#include "toolkit_core/src/timestamp.h"

#include <QObject>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class QGeoPositionInfoSource;

namespace velto {

// One position as the platform reports it; a value the platform does not know is NaN.
struct GeoPosition {
    double latitude = 0;
    double longitude = 0;
    double accuracy = std::numeric_limits<double>::quiet_NaN();       // metres
    double speed = std::numeric_limits<double>::quiet_NaN();          // metres per second
    double speedAccuracy = std::numeric_limits<double>::quiet_NaN();  // metres per second
    Timestamp at;
};

enum class LocationPermission { denied, deniedForever, whileInUse, always, cannotTell };

// Why the platform gave no position.
class GeolocationError : public std::runtime_error {
public:
    enum class Kind { timeout, serviceOff, permissionRefused, other };
    GeolocationError(Kind kind, const std::string& what) : std::runtime_error(what), kind(kind) {}
    Kind kind;
};

class GeolocationSource : public QObject {
    Q_OBJECT
public:
    ~GeolocationSource() override;

    // The source the app uses: the one a test put in place, else this machine's.
    static GeolocationSource& instance();
    // Puts `source` in place until it is destroyed (null puts the machine's back).
    static void use(GeolocationSource* source);

    virtual QCoro::Task<bool> serviceOn() = 0;
    virtual QCoro::Task<LocationPermission> permission() = 0;
    virtual QCoro::Task<LocationPermission> askPermission() = 0;
    // Throws GeolocationError.
    virtual QCoro::Task<GeoPosition> current(std::chrono::milliseconds limit) = 0;
    // The stream: positions arrive through `position` between start and stop.
    virtual void startUpdates() = 0;
    virtual void stopUpdates() = 0;
    virtual void openAppSettings() {}

signals:
    void position(const GeoPosition& position);
    void failed(const QString& error);

protected:
    GeolocationSource() = default;
};

// The desktop's location service through Qt Positioning's default source (GeoClue 2 on the
// system bus on Linux). No source, or no GeoClue on the bus, or one that offers no accuracy
// at all, reads as the service being off; GeoClue refusing the app (its agent says no) as a
// refused permission. Positions with bad coordinates or older than the time limit are not
// taken as current. When GeoClue leaves the bus, a running stream ends with `failed` and the
// next ask starts from scratch.
class DesktopGeolocation : public GeolocationSource {
    Q_OBJECT
public:
    DesktopGeolocation();
    ~DesktopGeolocation() override;

    QCoro::Task<bool> serviceOn() override;
    // What the service said last: refused, or a fix given; before either it cannot tell.
    QCoro::Task<LocationPermission> permission() override;
    // GeoClue is asked afresh on the next request, so asking leaves nothing to tell yet.
    QCoro::Task<LocationPermission> askPermission() override;
    QCoro::Task<GeoPosition> current(std::chrono::milliseconds limit) override;
    void startUpdates() override;
    void stopUpdates() override;

    // A position older than this (GeoClue keeps its last one) is not where the device is now.
    static constexpr std::chrono::seconds oldestTaken{30};

signals:
    // GeoClue left the system bus.
    void vanished();

private:
    QGeoPositionInfoSource* makeSource();
    void endStream(const QString& error);

    QGeoPositionInfoSource* stream_ = nullptr;
    LocationPermission answer_ = LocationPermission::cannotTell;
};

// The great-circle distance in metres between two points, in degrees, on a sphere of radius
// 6,378,137 m.
double distanceMetres(double latitude1, double longitude1, double latitude2, double longitude2);

}  // namespace velto
