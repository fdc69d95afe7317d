#include "platform/src/geolocation.h"

#include <QPointer>

namespace velto {

namespace {

QPointer<GeolocationSource>& chosen() {
    static QPointer<GeolocationSource> source;
    return source;
}

}  // namespace

GeolocationSource::~GeolocationSource() = default;

GeolocationSource& GeolocationSource::instance() {
    if (chosen()) return *chosen();
    static NoGeolocation* none = new NoGeolocation();
    return *none;
}

void GeolocationSource::use(GeolocationSource* source) { chosen() = source; }

QCoro::Task<bool> NoGeolocation::serviceOn() { co_return false; }

// Nothing here tells a refused permission from a granted one.
QCoro::Task<LocationPermission> NoGeolocation::permission() { co_return LocationPermission::cannotTell; }

QCoro::Task<LocationPermission> NoGeolocation::askPermission() { co_return LocationPermission::cannotTell; }

QCoro::Task<GeoPosition> NoGeolocation::current(std::chrono::milliseconds) {
    throw GeolocationError(GeolocationError::Kind::serviceOff, "this device has no location service");
    co_return GeoPosition{};
}

void NoGeolocation::startUpdates() { emit failed(QStringLiteral("this device has no location service")); }

double distanceMetres(double latitude1, double longitude1, double latitude2, double longitude2) {
    constexpr double radius = 6378137.0;
    constexpr double toRadians = M_PI / 180.0;
    const double phi1 = latitude1 * toRadians;
    const double phi2 = latitude2 * toRadians;
    const double dPhi = (latitude2 - latitude1) * toRadians;
    const double dLambda = (longitude2 - longitude1) * toRadians;
    const double h = std::pow(std::sin(dPhi / 2), 2) + std::cos(phi1) * std::cos(phi2) * std::pow(std::sin(dLambda / 2), 2);
    return 2 * radius * std::asin(std::sqrt(std::min(1.0, h)));
}

}  // namespace velto
