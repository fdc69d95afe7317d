/*
 * Checks the words for times, ages, sizes, distances and speeds, and the reading of public pins,
 * mostly through tables of got and wanted texts. Results that depend on the machine are fixed
 * first: one fixture sets the time zone, another the region, and VirtualTime sets the clock for
 * functions that ask for the present themselves. Both fixtures undo their change when destroyed,
 * because zone and region are shared by the whole test process.
 */
#include "toolkit_core/src/clock.h"
#include "words/src/distance_words.h"
#include "words/src/public_pin_text.h"
#include "words/src/speed_words.h"
#include "words/src/velto_when.h"
#include <gtest/gtest.h>
#include <ctime>

using namespace velto;
using namespace velto::velto_when;

namespace {

// Local time is pinned to one hour east of UTC, without summer time.
struct PinnedZone : ::testing::Test {
    // Initialised before the constructor body runs, so it holds the value from before the change.
    QByteArray oldTz = qgetenv("TZ");
    PinnedZone() {
        // The sign in a POSIX TZ value is reversed: minus 1 means one hour ahead of UTC.
        qputenv("TZ", "CET-1");
        // Makes the C library read TZ again; setting the variable alone may leave the former zone
        // in use.
        tzset();
    }
    ~PinnedZone() override {
        // qgetenv gives an empty array for a variable that is not set, so that case removes it
        // again instead of setting it to nothing.
        if (oldTz.isEmpty()) qunsetenv("TZ");
        else qputenv("TZ", oldTz);
        tzset();
    }
    // A local wall-clock time in the pinned zone.
    static Timestamp local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
        // Reads the wall-clock time as if it were UTC, then takes off the zone's hour (3600000
        // ms): 22:00 local is 21:00 UTC. This way the helper does not lean on the zone conversion
        // under test.
        return Timestamp::fromMillis(
            QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch() - 3600000);
    }
};

// In microseconds, the unit that plusMicros takes.
constexpr qint64 sec = 1000000, minute = 60 * sec, hour = 60 * minute, day = 24 * hour;

}  // namespace

TEST_F(PinnedZone, ClockDayAndDateWords) {
    // Ten minutes past midnight, so that 23:50 of the evening before must already count as another
    // day.
    Timestamp now = local(2025, 6, 5, 0, 10);
    struct Case { QString got, want; } cases[] = {
        {chatClock(local(2025, 6, 5, 0, 0)), "12:00 am"},
        {chatClock(local(2025, 6, 5, 0, 5)), "12:05 am"},
        {chatClock(local(2025, 6, 5, 9, 5)), "9:05 am"},
        {chatClock(local(2025, 6, 5, 12, 59)), "12:59 pm"},
        {chatClock(local(2025, 6, 5, 13, 7)), "1:07 pm"},
        {chatDay(local(2025, 6, 4, 23, 50), now), "Yesterday"},
        {chatDay(local(2025, 6, 5, 0, 1), now), "Today"},
        {chatDay(local(2025, 6, 6, 8, 0), now), "Tomorrow"},
        {chatDay(local(2025, 6, 3, 12, 0), now), "3 Jun"},
        {chatDay(local(2024, 12, 28, 12, 0), now), "28 Dec 2024"},
        {chatWhen(std::nullopt), QString::fromUtf8("\u2014")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_TRUE(sameChatDay(local(2025, 6, 5, 0, 0), local(2025, 6, 5, 23, 59)));
    // One minute apart, yet on two different dates.
    EXPECT_FALSE(sameChatDay(local(2025, 6, 5, 0, 0), local(2025, 6, 4, 23, 59)));
}

TEST_F(PinnedZone, AgesAndCountdowns) {
    // shortAgo and sendsIn take no present time and ask Clock, so the clock itself has to be set.
    // At 22:00, 75 minutes ahead is still today, and 10 hours ahead is 8:00 tomorrow.
    VirtualTime time(local(2025, 6, 5, 22, 0));
    Timestamp now = Clock::nowUtc();
    // Positive values lie in the past for ago and shortly, and in the future for ahead.
    auto ago = [&](qint64 micros) { return chatAgo(now.plusMicros(-micros), now); };
    auto shortly = [&](qint64 micros) { return shortAgo(now.plusMicros(-micros)); };
    auto ahead = [&](qint64 micros) { return sendsIn(now.plusMicros(micros)); };
    struct Case { QString got, want; } cases[] = {
        {ago(-minute), "just now"},
        {ago(59 * minute + 59 * sec), "59 minutes ago"},
        {ago(minute), "1 minute ago"},
        {ago(60 * minute), "1 hour ago"},
        {ago(23 * hour + 59 * minute), "23 hours ago"},
        {ago(24 * hour), "yesterday"},
        {ago(47 * hour), "yesterday"},
        {ago(48 * hour), "2 days ago"},
        {shortly(4 * sec), "now"},
        {shortly(5 * sec), "5s"},
        {shortly(60 * sec), "1 min"},
        {shortly(23 * hour + 59 * minute), "23 h"},
        {shortly(24 * hour), "1 d"},
        {ahead(30 * sec), "in a moment"},
        {ahead(-hour), "in a moment"},
        {ahead(59 * minute + 59 * sec), "in 59 min"},
        {ahead(75 * minute), "at 11:15 pm"},
        {ahead(10 * hour), "Tomorrow 8:00 am"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(PinnedZone, LiveLineSwapsFormsEveryFifteenSeconds) {
    // 22:00:00 local is a whole multiple of 15 s: an even phase.
    VirtualTime time(local(2025, 6, 5, 22, 0, 0));
    // 22:00:00 less 30 seconds, hence 9:59:30 pm below.
    Timestamp at = Clock::nowUtc().plusSeconds(-30);
    EXPECT_EQ(liveUpdatedWords(at), "Updated 9:59:30 pm");
    time.advance(std::chrono::seconds(15));
    // The phase is odd now and the instant is 30 + 15 seconds old.
    EXPECT_EQ(liveUpdatedWords(at), "Updated 45 seconds ago");
    // Still the odd phase; an age of up to 4 seconds has no number.
    EXPECT_EQ(liveUpdatedWords(Clock::nowUtc().plusSeconds(-3)), "Updated just now");
    time.advance(std::chrono::seconds(15));
    // Even again after 30 seconds in all, so the clock form returns, with a day in front because
    // the instant is not from today.
    EXPECT_EQ(liveUpdatedWords(local(2025, 6, 4, 23, 58, 2)), "Updated Yesterday 11:58:02 pm");
}

TEST(SizeWords, FileSizesAndMinutes) {
    struct Case { QString got, want; } cases[] = {
        {fileSize(0), ""}, {fileSize(-5), ""}, {fileSize(512), "512 B"}, {fileSize(1023), "1023 B"},
        {fileSize(1024), "1 KB"}, {fileSize(1536), "2 KB"}, {fileSize(1048575), "1024 KB"},
        {fileSize(1048576), "1.0 MB"}, {fileSize(13107200), "12.5 MB"}, {fileSize(1073741824), "1 GB"},
        {fileSize(2LL * 1073741824), "2 GB"}, {fileSize(1610612736), "1.5 GB"},
        {fileSize(qint64(2.04 * 1073741824)), "2.0 GB"},
        {VeltoMinutes::words(0), "0 seconds"}, {VeltoMinutes::words(0.01), "1 second"},
        {VeltoMinutes::words(1.5), "1 minute 30 seconds"}, {VeltoMinutes::words(60), "1 hour"},
        {VeltoMinutes::words(61), "1 hour 1 minute"},
    };
    // The cases sit on the borders between units: 1023 and 1024 bytes, and the last byte before a
    // megabyte. 1536 bytes are 1.5 KB, and std::round takes halves away from zero, hence 2 KB.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

namespace {
struct PinnedRegion : ::testing::Test {
    void pin(const QString& region) { speed_words::pinSystemRegion(region); }
    // The pin lives in a static, so without this it would carry over into whichever test runs
    // next.
    ~PinnedRegion() override { speed_words::pinSystemRegion(std::nullopt); }
};
}  // namespace

TEST_F(PinnedRegion, DistanceAndAccuracyWords) {
    using namespace distance_words;
    // A region outside the miles list; cases that pass true expect feet and miles all the same.
    pin("DE");
    struct Case { QString got, want; } cases[] = {
        {distanceWords(-250), "250 meters"}, {distanceWords(0.4), "0 meters"}, {distanceWords(1), "1 meter"},
        {distanceWords(999.6), "1000 meters"}, {distanceWords(1000), "1.0 kilometer"},
        {distanceWords(1500), "1.5 kilometers"}, {distanceWords(9960), "10.0 kilometers"},
        {distanceWords(10000), "10 kilometers"}, {distanceWords(12400), "12 kilometers"},
        {distanceWords(150, true), "492 feet"}, {distanceWords(161, true), "0.1 miles"},
        {distanceWords(1609.344, true), "1.0 mile"}, {distanceWords(20000, true), "12 miles"},
        {distanceWords(0.3, true), "1 foot"},
        {*accuracyWords(5), "within about 5 meters"}, {*accuracyWords(7), "within about 10 meters"},
        {*accuracyWords(100), "within about 100 meters"}, {*accuracyWords(130), "within about 150 meters"},
        {*accuracyWords(501), "within about 550 meters"},
        {*accuracyLine(501), QString::fromUtf8("Approximate location \u00B7 within about 550 meters")},
        {*accuracyLine(500), "Within about 500 meters"},
        {*accuracyLine(1000), QString::fromUtf8("Approximate location \u00B7 within about 1.0 kilometer")},
    };
    // Accuracy is expected to round up to a step, as 130 to 150 and 501 to 550, while 5, 100 and
    // 500 stay. The word "Approximate" is expected at 501 but not yet at 500.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_FALSE(accuracyWords(0));
    EXPECT_FALSE(accuracyWords(std::nullopt));
    // The lower-case code checks that systemRegion also raises a pinned region to upper case.
    for (QString region : {"US", "gb"}) {
        pin(region);
        // 33 feet is 10 meters (32.8 feet), not 7 meters (23 feet): the step is taken in meters
        // before the unit changes.
        EXPECT_EQ(accuracyWords(7), "within about 33 feet");
    }
    pin("BU");
    EXPECT_TRUE(speed_words::speedInMiles()) << "a retired code counts as its successor";
}

TEST_F(PinnedRegion, SpeedWordsAndLines) {
    using namespace speed_words;
    // Kilometres by region, so the true in the second check shows that an explicit choice beats
    // the region.
    pin("FR");
    EXPECT_EQ(speedWords(std::nullopt, 10), "36 km/h");
    EXPECT_EQ(speedWords(true, 10), "22 mph");
    EXPECT_EQ(liveSpeedLine(std::nullopt, 0.1), "Not moving");
    // A current speed of 0 is a reading, not a missing one: the line says so and still adds the
    // average, 2.0 * 3.6 = 7.2, shown as 7.
    EXPECT_EQ(liveSpeedLine(2.0, 0.0), QString::fromUtf8("Not moving \u00B7 7 km/h average over the last minute"));
    EXPECT_EQ(liveSpeedLine(0.2, std::nullopt), "Not moving");
    EXPECT_EQ(liveSpeedLine(3.05, 3.9),
              QString::fromUtf8("Moving 14 km/h \u00B7 11 km/h average over the last minute"));
    EXPECT_FALSE(liveSpeedLine(std::nullopt, std::nullopt));
    // The current 0.1 lies under the moving threshold and shows as 0; the average of 2.0 is not
    // used in its place.
    EXPECT_EQ(liveSpeedLabel(2.0, 0.1), "0 km/h");
    pin("US");
    // Without a current speed the average fills in: 10 * 2.2369363 is 22.37.
    EXPECT_EQ(liveSpeedLabel(10.0, std::nullopt), "22 mph");
}

TEST(PublicPinText, RecognisesAndNormalisesPins) {
    // Spaces go, inside as well as around, and the letter is raised; the zeros in front stay.
    EXPECT_EQ(PublicPinText::normalize("  t 0042 "), "T0042");
    EXPECT_EQ(PublicPinText::normalize("T-42"), "T-42");
    EXPECT_FALSE(PublicPinText::isPin("T"));
    EXPECT_FALSE(PublicPinText::isPin("T12a"));
    EXPECT_TRUE(PublicPinText::isPin(" t12 "));
    // The %20 in the link has to be decoded to a space before the pin can be normalised.
    EXPECT_EQ(PublicPinText::pinIn("https://velto.example/add/t%2077"), "T77");
    EXPECT_EQ(PublicPinText::pinIn("t 5"), "T5");
    EXPECT_FALSE(PublicPinText::pinIn("https://velto.example/add/T77/more"));
    // The path is matched with its case, and the check above refuses anything after the pin.
    EXPECT_FALSE(PublicPinText::pinIn("https://velto.example/Add/T77"));
    EXPECT_FALSE(PublicPinText::pinIn("hello"));
}
