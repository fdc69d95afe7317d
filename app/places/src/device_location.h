#pragma once
// Where this device is: the readiness check (location service on, permission granted), one
// fix, a stream of fixes at least 25 m apart, and the permission alone. Every failure the
// member can act on is a LocationProblem with its sentence.
#include "platform/src/geolocation.h"
#include "toolkit_core/src/timestamp.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace velto {

struct LocationFix {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> accuracy;  // metres, only when the platform gave one above 0
    std::optional<double> speed;     // metres per second, only when it can be trusted
    Timestamp at;

    static LocationFix fromPosition(const GeoPosition& position);
};

class LocationProblem : public std::runtime_error {
public:
    LocationProblem(QString message, bool blocked);

    static LocationProblem serviceOff();
    static LocationProblem denied();
    static LocationProblem deniedForGood();
    static LocationProblem timedOut();

    // The sentence shown to the member.
    QString message;
    // Location access is refused: only the device's settings can help.
    bool blocked = false;
};

// A running stream of fixes; it stops when destroyed.
class LocationWatch : public QObject {
    Q_OBJECT
public:
    static constexpr double distanceFilterMetres = 25;

    explicit LocationWatch(GeolocationSource& source);
    ~LocationWatch() override;

signals:
    void fixed(const LocationFix& fix);
    // The readiness check failed; the stream has ended.
    void problem(const LocationProblem& problem);
    // The platform's own stream error.
    void failed(const QString& error);

private:
    QCoro::Task<> begin();
    void take(const GeoPosition& position);

    GeolocationSource& source_;
    std::optional<LocationFix> lastSent_;
    bool running_ = false;
};

class DeviceLocation {
public:
    static constexpr std::chrono::seconds timeLimit{30};

    // Throws LocationProblem; asks for the permission only when `ask`.
    static QCoro::Task<LocationFix> current(bool ask = true);
    static QCoro::Task<LocationFix> current(GeolocationSource& source, bool ask = true);
    // The readiness check runs (with asking) as the stream starts.
    static std::unique_ptr<LocationWatch> watch();
    // Permission "always" or "while in use"; never asks.
    static QCoro::Task<bool> allowed();
    static QCoro::Task<bool> allowed(GeolocationSource& source);
    // This platform cannot tell precise from approximate location.
    static std::optional<bool> precise() { return std::nullopt; }
    static QCoro::Task<bool> askPrecise();

    // Throws the LocationProblem that keeps the device from giving its place.
    static QCoro::Task<> ready(GeolocationSource& source, bool ask);
};

}  // namespace velto
