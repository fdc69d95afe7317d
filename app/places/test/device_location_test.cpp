// Where the device is: a machine without GeoClue on its bus, the readiness check with and
// without asking, the platform's failures turned into sentences, which speeds a fix keeps, and
// the stream's distance filter.
#include "fake_geolocation.h"
#include "places/src/device_location.h"
#include "toolkit_core/src/tasks.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace velto {
namespace {

using places_test::FakeGeolocation;

// The problem `current` ends with, or none when it gave a fix.
std::optional<LocationProblem> problemOf(GeolocationSource& source, bool ask) {
    try {
        // The fix itself is dropped. Catching LocationProblem alone lets other exceptions out, so
        // a GeolocationError that was not turned into a sentence fails the test instead of reading
        // as "no problem".
        waitForTask(DeviceLocation::current(source, ask));
    } catch (const LocationProblem& problem) {
        return problem;
    }
    return std::nullopt;
}

TEST(DeviceLocation, WithoutGeoClueTheLocationServiceIsOff) {
    const std::optional<LocationProblem> problem = problemOf(GeolocationSource::instance(), true);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->message, "Location is turned off on this device. Turn it on, then try again.");
    EXPECT_FALSE(problem->blocked);
    // Nothing has answered yet, so the permission reads as "cannot tell", which is not allowed.
    EXPECT_FALSE(waitForTask(DeviceLocation::allowed()));

    // The handlers below are connected after the watch exists, so the test relies on the stream
    // reporting its problem from the event loop and not while it is being created.
    auto watch = DeviceLocation::watch();
    QStringList ended;
    int fixes = 0;
    QObject::connect(watch.get(), &LocationWatch::problem, [&](const LocationProblem& p) { ended.append(p.message); });
    QObject::connect(watch.get(), &LocationWatch::fixed, [&] { ++fixes; });
    settleEventLoop();
    EXPECT_EQ(ended, QStringList{problem->message});
    EXPECT_EQ(fixes, 0);
}

TEST(DeviceLocation, TheReadinessCheckAsksOnlyWhenAllowedTo) {
    FakeGeolocation source;
    source.granted = LocationPermission::denied;
    source.afterAsking = LocationPermission::denied;
    std::optional<LocationProblem> problem = problemOf(source, false);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->message, "Velto One needs your location for this. Allow it in this device's settings.");
    EXPECT_TRUE(problem->blocked);
    EXPECT_EQ(source.asks, 0);

    // The first round did not ask, so the source still says denied and the look-up has a reason to
    // ask now. The answer deniedForever brings a different sentence from a plain denied.
    source.afterAsking = LocationPermission::deniedForever;
    problem = problemOf(source, true);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->message, "Velto One needs your location. Allow it in this device's settings, then try again.");
    EXPECT_EQ(source.asks, 1);

    // Asking left deniedForever in `granted`, so it is set back to denied. The answer cannotTell
    // does not block: the look-up goes on and ends with the fake's fix.
    source.granted = LocationPermission::denied;
    source.afterAsking = LocationPermission::cannotTell;
    EXPECT_FALSE(problemOf(source, true));
}

TEST(DeviceLocation, PlatformFailuresBecomeSentences) {
    FakeGeolocation source;
    // Service and permission keep their passing defaults, so the look-up gets as far as the
    // source's own `current`, which throws this.
    source.failure = GeolocationError(GeolocationError::Kind::timeout, "late");
    EXPECT_EQ(problemOf(source, true)->message,
              "Could not work out where you are just now. Try again outside or near a window.");
    source.failure = GeolocationError(GeolocationError::Kind::permissionRefused, "no");
    EXPECT_TRUE(problemOf(source, true)->blocked);
    source.failure = GeolocationError(GeolocationError::Kind::other, "broken");
    // A failure of kind other has no sentence and reaches the caller as the GeolocationError it
    // was.
    EXPECT_THROW(waitForTask(DeviceLocation::current(source)), GeolocationError);
}

TEST(LocationFix, KeepsOnlySpeedsThePlatformTrusts) {
    struct Case {
        double speed;
        double speedAccuracy;
        std::optional<double> kept;
    };
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    // A speed goes when it is negative, infinite or smaller than its accuracy: 1.5 ± 3 is dropped,
    // 1.5 ± 1.5 stays. Zero differs: with a known accuracy it is kept, even as 0 ± 0.5, but with
    // an unknown one it is dropped, while 2 with an unknown accuracy stays.
    const Case cases[] = {
        {1.5, 3, std::nullopt}, {1.5, 1.5, 1.5}, {0, unknown, std::nullopt}, {0, 0.5, 0.0},
        {-1, 1, std::nullopt},  {std::numeric_limits<double>::infinity(), 1, std::nullopt}, {4, 3, 4.0}, {2, unknown, 2.0},
    };
    for (const Case& c : cases) {
        GeoPosition position;
        position.speed = c.speed;
        position.speedAccuracy = c.speedAccuracy;
        EXPECT_EQ(LocationFix::fromPosition(position).speed, c.kept) << c.speed << " ± " << c.speedAccuracy;
    }
    GeoPosition position;
    // A zero accuracy is read as "not known", not as a perfect fix.
    position.accuracy = 0;
    EXPECT_FALSE(LocationFix::fromPosition(position).accuracy);
    position.accuracy = 12;
    EXPECT_EQ(LocationFix::fromPosition(position).accuracy, 12.0);
}

TEST(LocationWatch, PassesFixesAtLeastTwentyFiveMetresApart) {
    FakeGeolocation source;
    auto watch = DeviceLocation::watch();
    QList<double> fixes;
    QObject::connect(watch.get(), &LocationWatch::fixed, [&](const LocationFix& fix) { fixes.append(fix.latitude); });
    settleEventLoop();
    ASSERT_EQ(source.starts, 1);
    // 0.0001 degrees of latitude is about 11 m.
    source.move(52.0, 13.0);
    // Distance counts from the last fix passed on: about 11 m and 22 m are held back, 33 m goes
    // through. Counted from the position just before, no step would reach 25 m.
    source.move(52.0001, 13.0);
    source.move(52.0002, 13.0);
    source.move(52.0003, 13.0);
    EXPECT_EQ(fixes, (QList<double>{52.0, 52.0003}));
    // Destroying the watch is what stops the source's updates.
    watch.reset();
    EXPECT_EQ(source.stops, 1);
}

TEST(LocationWatch, APlainFailureOfTheSourceEndsTheStreamAsNoPosition) {
    FakeGeolocation source;
    // Thrown as a std::runtime_error, so it tests the path for errors that are not a
    // GeolocationError: the text goes to the debug log and the member gets the general sentence.
    source.permissionFailure = "the bus went away";
    DebugLineCapture lines;
    auto watch = DeviceLocation::watch();
    QStringList ended;
    QObject::connect(watch.get(), &LocationWatch::problem, [&](const LocationProblem& p) { ended.append(p.message); });
    settleEventLoop();
    EXPECT_EQ(ended, QStringList{"Could not work out where you are just now. Try again outside or near a window."});
    EXPECT_EQ(lines.lines(), QStringList{"location: the bus went away"});
    EXPECT_EQ(source.starts, 0);
}

}  // namespace
}  // namespace velto
