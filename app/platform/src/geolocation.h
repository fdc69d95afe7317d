#pragma once
// The device's geolocation as the app sees it: whether the location service is on, the
// permission, one position within a time limit, and a stream of positions. This machine has
// no positioning source, so the one the app gets says the service is off; tests put a source
// of their own in its place.
#include "toolkit_core/src/timestamp.h"

#include <QObject>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <qcoro/qcorotask.h>
#include <stdexcept>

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

// This machine's source: no positioning service, so the service reads as off and asks for a
// position fail with serviceOff.
class NoGeolocation : public GeolocationSource {
    Q_OBJECT
public:
    QCoro::Task<bool> serviceOn() override;
    QCoro::Task<LocationPermission> permission() override;
    QCoro::Task<LocationPermission> askPermission() override;
    QCoro::Task<GeoPosition> current(std::chrono::milliseconds limit) override;
    void startUpdates() override;
    void stopUpdates() override {}
};

// The great-circle distance in metres between two points, in degrees, on a sphere of radius
// 6,378,137 m.
double distanceMetres(double latitude1, double longitude1, double latitude2, double longitude2);

}  // namespace velto
