/*
 * Stands in for the platform's location source: creating the fake puts it in place for the whole
 * process, and destroying it takes it out again. Fields set by the test decide what the coroutines
 * return or throw, while counters record asks, starts and stops.
 */
#pragma once
// A geolocation source whose service switch, permission answers and positions the test sets.
#include "platform/src/geolocation.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace velto::places_test {

class FakeGeolocation : public GeolocationSource {
public:
    FakeGeolocation() { GeolocationSource::use(this); }
    ~FakeGeolocation() override { GeolocationSource::use(nullptr); }

    QCoro::Task<bool> serviceOn() override { co_return on; }
    QCoro::Task<LocationPermission> permission() override {
        if (permissionFailure) throw std::runtime_error(*permissionFailure);
        co_return granted;
    }
    QCoro::Task<LocationPermission> askPermission() override {
        ++asks;
        // The answer is kept, so later permission checks see it too; a test that asks twice must
        // set `granted` again.
        granted = afterAsking;
        co_return granted;
    }
    QCoro::Task<GeoPosition> current(std::chrono::milliseconds) override {
        if (failure) throw *failure;
        co_return next;
    }
    void startUpdates() override { ++starts; }
    void stopUpdates() override { ++stops; }

    void move(double latitude, double longitude) {
        GeoPosition position;
        position.latitude = latitude;
        position.longitude = longitude;
        // The local variable hides the signal of the same name, hence `this->`. It is emitted
        // whether or not updates were started.
        emit this->position(position);
    }

    bool on = true;
    LocationPermission granted = LocationPermission::whileInUse;
    LocationPermission afterAsking = LocationPermission::whileInUse;
    std::optional<GeolocationError> failure;
    std::optional<std::string> permissionFailure;  // a plain error, not one of the platform's
    GeoPosition next;
    int asks = 0;
    int starts = 0;
    int stops = 0;
};

}  // namespace velto::places_test
