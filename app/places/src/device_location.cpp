/*
 * Turns the platform's raw positions and errors into values the app can show. Both routes to a fix
 * go through ready() first: current() then awaits one position, while a LocationWatch starts the
 * source's stream and passes on what take() lets through. Either way LocationFix::fromPosition
 * drops readings that carry no information. A failed check reaches the caller of current() as an
 * exception, but the listeners of a watch as the problem signal.
 */
#include "places/src/device_location.h"

#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <cmath>

namespace velto {

namespace {

// A speed only when the platform's own accuracy makes it worth showing.
std::optional<double> trustedSpeed(double speed, double speedAccuracy) {
    if (!std::isfinite(speed) || speed < 0) return std::nullopt;
    const bool hasAccuracy = std::isfinite(speedAccuracy) && speedAccuracy > 0;
    // A zero without an accuracy cannot be told from a missing reading, so it counts as unknown,
    // not as standing still.
    if (speed == 0 && !hasAccuracy) return std::nullopt;
    // The accuracy must exceed both 2 and the speed itself to discard it: 1.5 with accuracy 3 is
    // dropped, 10 with accuracy 3 is kept, and so is 1 with accuracy 1.8.
    if (std::isfinite(speedAccuracy) && speedAccuracy > 2 && speedAccuracy > speed) return std::nullopt;
    return speed;
}

}  // namespace

LocationFix LocationFix::fromPosition(const GeoPosition& position) {
    LocationFix fix;
    fix.latitude = position.latitude;
    fix.longitude = position.longitude;
    fix.at = position.at;
    if (std::isfinite(position.accuracy) && position.accuracy > 0) fix.accuracy = position.accuracy;
    fix.speed = trustedSpeed(position.speed, position.speedAccuracy);
    return fix;
}

// The base class is initialised before the members, so it reads the text before the move empties
// the parameter.
LocationProblem::LocationProblem(QString message, bool blocked)
    : std::runtime_error(message.toStdString()), message(std::move(message)), blocked(blocked) {}

LocationProblem LocationProblem::serviceOff() {
    return {QStringLiteral("Location is turned off on this device. Turn it on, then try again."), false};
}
LocationProblem LocationProblem::denied() {
    return {QStringLiteral("Velto One needs your location for this. Allow it in this device's settings."), true};
}
LocationProblem LocationProblem::deniedForGood() {
    return {QStringLiteral("Velto One needs your location. Allow it in this device's settings, then try again."), true};
}
LocationProblem LocationProblem::timedOut() {
    return {QStringLiteral("Could not work out where you are just now. Try again outside or near a window."), false};
}

QCoro::Task<> DeviceLocation::ready(GeolocationSource& source, bool ask) {
    if (!co_await source.serviceOn()) throw LocationProblem::serviceOff();
    LocationPermission permission = co_await source.permission();
    // Only a plain denial leads to a prompt; a permanent one does not. The answer replaces the old
    // value, so the two checks below judge what was just chosen.
    if (permission == LocationPermission::denied && ask) permission = co_await source.askPermission();
    if (permission == LocationPermission::deniedForever) throw LocationProblem::deniedForGood();
    if (permission == LocationPermission::denied) throw LocationProblem::denied();
}

QCoro::Task<LocationFix> DeviceLocation::current(bool ask) { return current(GeolocationSource::instance(), ask); }

QCoro::Task<LocationFix> DeviceLocation::current(GeolocationSource& source, bool ask) {
    co_await ready(source, ask);
    try {
        co_return LocationFix::fromPosition(co_await source.current(timeLimit));
    } catch (const GeolocationError& error) {
        // The service or the permission can be lost after ready() has passed, so these kinds get
        // the same sentences as there. Other errors go on unchanged.
        switch (error.kind) {
        case GeolocationError::Kind::timeout: throw LocationProblem::timedOut();
        case GeolocationError::Kind::serviceOff: throw LocationProblem::serviceOff();
        case GeolocationError::Kind::permissionRefused: throw LocationProblem::denied();
        case GeolocationError::Kind::other: throw;
        }
        throw;
    }
}

std::unique_ptr<LocationWatch> DeviceLocation::watch() {
    return std::make_unique<LocationWatch>(GeolocationSource::instance());
}

QCoro::Task<bool> DeviceLocation::allowed() { return allowed(GeolocationSource::instance()); }

QCoro::Task<bool> DeviceLocation::allowed(GeolocationSource& source) {
    try {
        const LocationPermission permission = co_await source.permission();
        co_return permission == LocationPermission::always || permission == LocationPermission::whileInUse;
    } catch (const std::exception&) {
        // A query that fails reads as not allowed, so callers need no handler of their own.
        co_return false;
    }
}

// Nothing on this platform to ask: precise() never says false.
QCoro::Task<bool> DeviceLocation::askPrecise() { co_return precise().value_or(false); }

LocationWatch::LocationWatch(GeolocationSource& source) : source_(source) {
    connect(&source_, &GeolocationSource::position, this, &LocationWatch::take);
    connect(&source_, &GeolocationSource::failed, this, &LocationWatch::failed);
    // Started from the event loop, so whoever made the watch has connected to it first.
    QMetaObject::invokeMethod(
        this, [this] { startOwnedTask(this, QStringLiteral("location"), [this] { return begin(); }); },
        Qt::QueuedConnection);
}

LocationWatch::~LocationWatch() {
    // A watch whose readiness check failed or has not finished never started the source, so it
    // leaves it alone.
    if (running_) source_.stopUpdates();
}

QCoro::Task<> LocationWatch::begin() {
    try {
        auto readying = guarded(this, DeviceLocation::ready(source_, true));
        co_await readying;
    } catch (const LocationProblem& problem) {
        // Needs this-> because the caught problem hides the signal of the same name.
        emit this->problem(problem);
        co_return;
    } catch (const std::exception& error) {
        // Whoever listens waits for a fix; any other failure ends the stream as no position.
        debugLine(QStringLiteral("location: ") + QString::fromUtf8(error.what()));
        emit problem(LocationProblem::timedOut());
        co_return;
    }
    // Set before the start, because a source may send its first position from inside
    // startUpdates(), as NmeaReplay does, and take() drops whatever arrives while this is false.
    running_ = true;
    source_.startUpdates();
}

void LocationWatch::take(const GeoPosition& position) {
    if (!running_) return;
    const LocationFix fix = LocationFix::fromPosition(position);
    // Measured from the last fix sent, not the last received, so slow movement adds up: with fixes
    // 10 m apart on a line, those at 10 and 20 m are dropped and the one at 30 m goes out.
    if (lastSent_ && distanceMetres(lastSent_->latitude, lastSent_->longitude, fix.latitude, fix.longitude) <
                         distanceFilterMetres)
        return;
    lastSent_ = fix;
    emit fixed(fix);
}

}  // namespace velto
