#pragma once
// A recorded NMEA track replayed as the device's location source in place of the desktop's
// location service (for demos and tests): the RMC sentences give the fixes (place, speed over
// ground and time), a GGA sentence of the same time gives the fix its accuracy (five metres for
// every unit of its horizontal dilution). The stream sends the track's fixes at their recorded
// gaps on the project clock, stamped with the time they are sent, and starts over after the last.
//
// The location layer's setting: `VELTO_LOCATION_NMEA` names a track file; at start-up
// `useNmeaReplaySetting` puts a replay of it in place of the desktop's source.
#include "platform/src/geolocation.h"
#include "toolkit_core/src/timers.h"

#include <QString>
#include <memory>
#include <vector>

namespace velto {

class NmeaReplay : public GeolocationSource {
    Q_OBJECT
public:
    // The track's fixes in order; sentences that are damaged (a wrong checksum), void ("V") or of
    // other kinds are left out.
    static std::vector<GeoPosition> parse(const QString& text);

    explicit NmeaReplay(std::vector<GeoPosition> track);
    ~NmeaReplay() override;

    QCoro::Task<bool> serviceOn() override;
    QCoro::Task<LocationPermission> permission() override;
    QCoro::Task<LocationPermission> askPermission() override;
    // The fix the replay stands at; an empty track answers as a service that is off.
    QCoro::Task<GeoPosition> current(std::chrono::milliseconds limit) override;
    void startUpdates() override;
    void stopUpdates() override;

    const std::vector<GeoPosition>& track() const { return track_; }

private:
    void sendNext();

    std::vector<GeoPosition> track_;
    size_t next_ = 0;
    Timer timer_;
};

// Reads the setting's file and puts its replay in place; false (with a debug line when the
// file does not read or holds no fix) when the setting is not set.
bool useNmeaReplaySetting();

}  // namespace velto
