// A recorded NMEA track as the location source: its fixes with speed and accuracy, damaged and
// void sentences left out, the stream at the recorded gaps on the virtual clock, and the
// location layer's setting that puts it in place.
#include "places/src/device_location.h"
#include "places/src/nmea_replay.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QTemporaryFile>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

// "$" + body + "*" + its checksum.
QString sentence(const QString& body) {
    // The checksum is the XOR of the characters between "$" and "*", written as two hex digits: a
    // sum of 10 is padded to "0a" and then upper-cased to "0A".
    int sum = 0;
    for (const QChar c : body) sum ^= c.toLatin1();
    return QStringLiteral("$%1*%2").arg(body).arg(sum, 2, 16, QChar(u'0')).toUpper();
}

// Three fixes walking north in London, five and then ten seconds apart, with a GGA for the first.
QString track() {
    // Of the five RMC sentences three should survive: the one at 120003 is marked V for void, and
    // the one at 120004 carries a checksum that does not fit its body. The last has no speed and
    // lies south and east, to cover the signs.
    return QStringList{
               sentence("GPGGA,120000.00,5130.0000,N,00007.5000,W,1,08,1.2,35.0,M,47.0,M,,"),
               sentence("GPRMC,120000.00,A,5130.0000,N,00007.5000,W,2.7,0.0,150324,,,A"),
               sentence("GPRMC,120003.00,V,5130.0010,N,00007.5000,W,2.7,0.0,150324,,,N"),
               QStringLiteral("$GPRMC,120004.00,A,5130.0020,N,00007.5000,W,2.7,0.0,150324,,,A*00"),
               sentence("GPRMC,120005.00,A,5130.0030,N,00007.5000,W,5.4,0.0,150324,,,A"),
               sentence("GPRMC,120015.00,A,5130.0060,S,00007.5000,E,,0.0,150324,,,A"),
           }
        .join(u'\n');
}

TEST(NmeaReplay, ReadsTheFixesWithTheirSpeedAndAccuracyAndLeavesOutDamagedAndVoidOnes) {
    const std::vector<GeoPosition> fixes = NmeaReplay::parse(track());
    ASSERT_EQ(fixes.size(), 3u);
    // Degrees and minutes run together in NMEA: 5130.0000 is 51° 30', so 51.5, and 00007.5000 W is
    // 7.5 / 60 = 0.125, negative for west.
    EXPECT_DOUBLE_EQ(fixes[0].latitude, 51.5);
    EXPECT_DOUBLE_EQ(fixes[0].longitude, -0.125);
    // RMC gives knots: 2.7 × 0.5144 is about 1.389 m/s.
    EXPECT_NEAR(fixes[0].speed, 1.389, 0.001);
    // The GGA of the same time has a dilution of 1.2, which comes out as 6 m, five metres for each
    // unit.
    EXPECT_DOUBLE_EQ(fixes[0].accuracy, 6.0);
    EXPECT_EQ(fixes[0].at.millis(), QDateTime(QDate(2024, 3, 15), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    EXPECT_NEAR(fixes[1].latitude, 51.5 + 0.003 / 60, 1e-9);
    EXPECT_TRUE(std::isnan(fixes[1].accuracy)) << "no GGA of that time";
    EXPECT_LT(fixes[2].latitude, 0);
    EXPECT_GT(fixes[2].longitude, 0);
    EXPECT_TRUE(std::isnan(fixes[2].speed));
}

TEST(NmeaReplay, SendsTheFixesAtTheirRecordedGapsAndStartsOver) {
    VirtualTime time;
    NmeaReplay replay(NmeaReplay::parse(track()));
    std::vector<std::pair<double, Timestamp>> sent;
    QObject::connect(&replay, &GeolocationSource::position, [&](const GeoPosition& p) { sent.emplace_back(p.latitude, p.at); });
    replay.startUpdates();
    ASSERT_EQ(sent.size(), 1u) << "the first at once";
    time.advance(4s);
    EXPECT_EQ(sent.size(), 1u);
    time.advance(1s);
    ASSERT_EQ(sent.size(), 2u) << "five seconds later, as recorded";
    // The recorded date is in 2024; a fix sent with that time would look stale to code that
    // compares it with the clock.
    EXPECT_EQ(sent[1].second, VirtualTime::defaultStart.plusSeconds(5)) << "stamped when sent";
    time.advance(10s);
    ASSERT_EQ(sent.size(), 3u);
    // The recording holds no gap from its last fix back to its first; the replay starts over
    // within this one second.
    time.advance(1s);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_DOUBLE_EQ(sent[3].first, 51.5) << "after the last, the track starts over";
    replay.stopUpdates();
    // A minute is longer than the gaps in the track, so a timer left running would show up here.
    time.advance(1min);
    EXPECT_EQ(sent.size(), 4u);
}

TEST(NmeaReplay, TheSettingPutsTheTrackInPlaceOfTheMachinesSource) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(track().toLatin1());
    // The replay opens the file by its name, so the text must have left this object's buffer
    // first.
    file.flush();
    EXPECT_FALSE(useNmeaReplaySetting()) << "not set";
    qputenv("VELTO_LOCATION_NMEA", file.fileName().toUtf8());
    ASSERT_TRUE(useNmeaReplaySetting());
    const LocationFix fix = waitForTask(DeviceLocation::current());
    EXPECT_DOUBLE_EQ(fix.latitude, 51.5);
    EXPECT_EQ(fix.accuracy, 6.0);
    // The variable and the source in use both belong to the process and would carry over into
    // later tests.
    qunsetenv("VELTO_LOCATION_NMEA");
    GeolocationSource::use(nullptr);
}

}  // namespace
}  // namespace velto
