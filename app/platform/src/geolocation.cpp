/*
 * Finds where the device is through Qt Positioning, once or as a stream, and measures the distance
 * between two points. A single ask makes a source of its own and lets it go after the answer,
 * while the stream keeps its source in stream_ until it is stopped or fails. Both filter reports
 * through positionOf, map errors through errorOf, and leave in answer_ what permission() will say
 * next. When GeoClue leaves the bus, the watcher ends the stream first and then emits vanished,
 * which fails the asks still waiting.
 */
#include "platform/src/geolocation.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGeoPositionInfoSource>
#include <QPointer>
#include <optional>
#include <utility>

namespace velto {

namespace {

// The pointer clears itself when the source it names is destroyed, which is how instance() falls
// back to the desktop's without another call to use().
QPointer<GeolocationSource>& chosen() {
    static QPointer<GeolocationSource> source;
    return source;
}

const QString kGeoClue = QStringLiteral("org.freedesktop.GeoClue2");

// GeoClue authorises its clients by the app's desktop id; Qt warns when it has to guess one.
QVariantMap sourceParameters() {
    // Read by property name, so no GUI class is needed here; without an application object the id
    // is empty and the application name stands in.
    QString id = QCoreApplication::instance() ? QCoreApplication::instance()->property("desktopFileName").toString() : QString();
    if (id.isEmpty()) id = QCoreApplication::applicationName();
    return {{QStringLiteral("desktopId"), id}};
}

// A service that is activatable but not running counts too, since the bus starts it on the first
// call. Without a system bus there is no interface and the answer is no.
bool geoClueOnBus() {
    QDBusConnectionInterface* bus = QDBusConnection::systemBus().interface();
    if (!bus) return false;
    if (bus->isServiceRegistered(kGeoClue).value()) return true;
    return bus->activatableServiceNames().value().contains(kGeoClue);
}

// A position worth taking as where the device is now, or none.
std::optional<GeoPosition> positionOf(const QGeoPositionInfo& info) {
    const QGeoCoordinate place = info.coordinate();
    if (!info.isValid() || !place.isValid() || !std::isfinite(place.latitude()) || !std::isfinite(place.longitude()))
        return std::nullopt;
    const Timestamp at = Timestamp::fromDateTime(info.timestamp());
    // A fix stamped 12:00:00 is still taken at 12:00:30 and dropped after that.
    if (at.plusSeconds(DesktopGeolocation::oldestTaken.count()) < Clock::nowUtc()) return std::nullopt;
    GeoPosition position;
    position.latitude = place.latitude();
    position.longitude = place.longitude();
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        position.accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    if (info.hasAttribute(QGeoPositionInfo::GroundSpeed)) position.speed = info.attribute(QGeoPositionInfo::GroundSpeed);
    position.at = at;
    return position;
}

GeolocationError errorOf(QGeoPositionInfoSource::Error error) {
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return {GeolocationError::Kind::permissionRefused, "the location service refused this app"};
    case QGeoPositionInfoSource::ClosedError:
        return {GeolocationError::Kind::serviceOff, "the location service is turned off"};
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return {GeolocationError::Kind::timeout, "the location service gave no position in time"};
    default: return {GeolocationError::Kind::other, "the location service failed"};
    }
}

}  // namespace

GeolocationSource::~GeolocationSource() = default;

GeolocationSource& GeolocationSource::instance() {
    if (chosen()) return *chosen();
    static DesktopGeolocation* desktop = new DesktopGeolocation();
    return *desktop;
}

// Only the pointer changes: the caller still owns `source`, and a stream running on the former
// source goes on there.
void GeolocationSource::use(GeolocationSource* source) { chosen() = source; }

DesktopGeolocation::DesktopGeolocation() {
    auto* watcher = new QDBusServiceWatcher(kGeoClue, QDBusConnection::systemBus(),
                                            QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (stream_) endStream(QStringLiteral("the location service stopped"));
        emit vanished();
    });
}

DesktopGeolocation::~DesktopGeolocation() { delete stream_; }

// Null means the service counts as off. The caller disposes of the source; being its parent only
// covers what is left when this object goes.
QGeoPositionInfoSource* DesktopGeolocation::makeSource() {
    QGeoPositionInfoSource* source = QGeoPositionInfoSource::createDefaultSource(sourceParameters(), this);
    if (!source) return nullptr;
    if (source->sourceName() == QLatin1String("geoclue2") && !geoClueOnBus()) {
        delete source;
        return nullptr;
    }
    // GeoClue offering no accuracy level at all is its way of saying location is off.
    if (source->supportedPositioningMethods() == QGeoPositionInfoSource::NoPositioningMethods) {
        delete source;
        return nullptr;
    }
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    return source;
}

QCoro::Task<bool> DesktopGeolocation::serviceOn() {
    if (stream_) co_return true;
    QGeoPositionInfoSource* source = makeSource();
    delete source;
    co_return source != nullptr;
}

QCoro::Task<LocationPermission> DesktopGeolocation::permission() { co_return answer_; }

QCoro::Task<LocationPermission> DesktopGeolocation::askPermission() { co_return LocationPermission::cannotTell; }

// Reports that positionOf turns down do not end the ask, which waits on for a better one until
// `limit`. Qt's own limit falls later: 500 ms gives max(500, 1000) + 1000 = 2000 ms, and 5000 ms
// gives 6000.
QCoro::Task<GeoPosition> DesktopGeolocation::current(std::chrono::milliseconds limit) {
    QPointer<QGeoPositionInfoSource> source = makeSource();
    if (!source) throw GeolocationError(GeolocationError::Kind::serviceOff, "the location service is turned off");
    auto done = std::make_shared<Completion<GeoPosition>>();
    connect(source, &QGeoPositionInfoSource::positionUpdated, source, [done](const QGeoPositionInfo& info) {
        if (const std::optional<GeoPosition> position = positionOf(info)) done->complete(*position);
    });
    connect(source, &QGeoPositionInfoSource::errorOccurred, source, [done](QGeoPositionInfoSource::Error error) {
        done->fail(std::make_exception_ptr(errorOf(error)));
    });
    connect(this, &DesktopGeolocation::vanished, source, [done] {
        done->fail(std::make_exception_ptr(GeolocationError(GeolocationError::Kind::serviceOff, "the location service stopped")));
    });
    // Qt's own limit is only a backstop: the project clock's limit below answers first.
    source->requestUpdate(int(std::max<qint64>(limit.count(), 1000)) + 1000);
    // The outcome is carried out of the try block, so a timeout and a service error release the
    // source just as a fix does.
    std::optional<GeoPosition> position;
    std::optional<GeolocationError> failure;
    try {
        // The source is this object's child: once this goes, the ask ends with it.
        auto waiting = guarded(this, done->wait(limit));
        position = co_await waiting;
    } catch (const TimeoutException&) {
        failure = GeolocationError(GeolocationError::Kind::timeout, "the location service gave no position in time");
    } catch (const GeolocationError& error) {
        failure = error;
    }
    // Later: the answer may have come from inside the source's own signal.
    if (source) source->deleteLater();
    if (failure) {
        // Only a refusal changes the permission answer; a timeout or a stopped service says
        // nothing about it.
        if (failure->kind == GeolocationError::Kind::permissionRefused) answer_ = LocationPermission::denied;
        throw *failure;
    }
    answer_ = LocationPermission::whileInUse;
    co_return *position;
}

void DesktopGeolocation::startUpdates() {
    if (stream_) return;
    stream_ = makeSource();
    if (!stream_) {
        emit failed(QStringLiteral("the location service is turned off"));
        return;
    }
    // A source already let go may still speak before it is deleted: only the running one counts.
    QGeoPositionInfoSource* source = stream_;
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, [this, source](const QGeoPositionInfo& info) {
        if (source != stream_) return;
        if (const std::optional<GeoPosition> position = positionOf(info)) {
            answer_ = LocationPermission::whileInUse;
            emit this->position(*position);
        }
    });
    connect(source, &QGeoPositionInfoSource::errorOccurred, this, [this, source](QGeoPositionInfoSource::Error error) {
        if (source != stream_) return;
        // Set before endStream, so a `failed` handler that asks permission() already reads the
        // refusal.
        if (error == QGeoPositionInfoSource::AccessError) answer_ = LocationPermission::denied;
        endStream(QString::fromUtf8(errorOf(error).what()));
    });
    stream_->startUpdates();
}

void DesktopGeolocation::stopUpdates() {
    if (!stream_) return;
    stream_->stopUpdates();
    // Clearing stream_ at once mutes the old source's handlers; deleteLater lets this be called
    // from inside one of its signals.
    std::exchange(stream_, nullptr)->deleteLater();
}

// Needs a running stream. stream_ is null before `failed` goes out, so a handler may call
// startUpdates again.
void DesktopGeolocation::endStream(const QString& error) {
    std::exchange(stream_, nullptr)->deleteLater();
    emit failed(error);
}

double distanceMetres(double latitude1, double longitude1, double latitude2, double longitude2) {
    constexpr double radius = 6378137.0;
    constexpr double toRadians = M_PI / 180.0;
    const double phi1 = latitude1 * toRadians;
    const double phi2 = latitude2 * toRadians;
    const double dPhi = (latitude2 - latitude1) * toRadians;
    const double dLambda = (longitude2 - longitude1) * toRadians;
    // The haversine form, which stays accurate for points close together. One degree of latitude
    // gives 6378137 * pi / 180, about 111,319 m.
    const double h = std::pow(std::sin(dPhi / 2), 2) + std::cos(phi1) * std::cos(phi2) * std::pow(std::sin(dLambda / 2), 2);
    // Rounding can lift h just above 1 for opposite points, and asin would then give NaN.
    return 2 * radius * std::asin(std::sqrt(std::min(1.0, h)));
}

}  // namespace velto
