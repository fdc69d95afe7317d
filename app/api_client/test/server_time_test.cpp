/*
 * Checks how the service's time stamps become instants and how dates and clock times are written
 * for display. Expected instants are built in UTC by utcMillis, and the tests that read stamps
 * without a zone pin the process zone through PinnedZone, so the machine's own zone does not
 * decide the result. The two readers differ on a date and time without a zone: serverTime takes it
 * as UTC, parseIsoTime as local time.
 */
#include "api_client/src/server_time.h"

#include <gtest/gtest.h>
#include <ctime>

using namespace velto;

namespace {

// Pins the process time zone for one test and puts the old one back.
class PinnedZone {
public:
    // An unset variable and an empty one both read as empty bytes, so had_ remembers which it was.
    // Both are read before the body changes TZ.
    explicit PinnedZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        // The C library may keep the zone it read earlier; tzset makes it take up the new value.
        tzset();
    }
    // Restoring in the destructor also covers a failed ASSERT, which leaves the test early.
    ~PinnedZone() {
        if (had_) qputenv("TZ", old_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};

qint64 utcMillis(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toMSecsSinceEpoch();
}

}  // namespace

TEST(ServerTime, ZonesOfServiceStamps) {
    PinnedZone zone("EST5EDT,M3.2.0,M11.1.0");  // New York rules, fixed in the test
    struct Case {
        const char* text;
        std::optional<qint64> utc;
    };
    // An offset is taken off to reach UTC: 10:00 at +02:00 is 08:00, and 10:00 at -0530 is 15:30.
    const Case cases[] = {
        {"2024-05-01 10:00:00", utcMillis(2024, 5, 1, 10, 0)},
        {"  2024-05-01T10:00:00  ", utcMillis(2024, 5, 1, 10, 0)},
        {"2024-05-01T10:00:00Z", utcMillis(2024, 5, 1, 10, 0)},
        {"2024-05-01T10:00:00+02:00", utcMillis(2024, 5, 1, 8, 0)},
        {"2024-05-01T10:00:00-0530", utcMillis(2024, 5, 1, 15, 30)},
        {"2024-05-01", utcMillis(2024, 5, 1, 4, 0)},  // local midnight, EDT is UTC-4
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"2024-13-01T10:00:00", std::nullopt},
    };
    for (const auto& c : cases) {
        auto read = serverTime(QString::fromUtf8(c.text));
        // Both sides must agree on having a value before the expected one is dereferenced below.
        ASSERT_EQ(read.has_value(), c.utc.has_value()) << c.text;
        if (read) {
            EXPECT_EQ(read->millis(), *c.utc) << c.text;
        }
    }
    // The number is the same instant as the text below, in milliseconds, yet a JSON number is
    // refused.
    EXPECT_FALSE(serverTime(Json(1714557600000)));
    EXPECT_EQ(serverTime(Json("2024-05-01T10:00:00Z"))->millis(), utcMillis(2024, 5, 1, 10, 0));
}

TEST(ServerTime, KeepsMicroseconds) {
    auto read = serverTime(QStringLiteral("2024-05-01T10:00:00.123456Z"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->micros(), utcMillis(2024, 5, 1, 10, 0) * 1000 + 123456);
    // The fraction is read as a decimal: .5 is 500 milliseconds with no microseconds left over.
    EXPECT_EQ(serverTime(QStringLiteral("2024-05-01T10:00:00.5Z"))->microsOfMilli(), 0);
    EXPECT_EQ(serverTime(QStringLiteral("2024-05-01T10:00:00.5Z"))->millis() % 1000, 500);
}

TEST(ServerTime, LenientReaderTakesLocalTimeWithoutZone) {
    PinnedZone zone("UTC-3");  // POSIX sign: three hours east of UTC
    EXPECT_EQ(parseIsoTime(QStringLiteral("2024-05-01 10:00:00"))->millis(), utcMillis(2024, 5, 1, 7, 0));
    EXPECT_EQ(parseIsoTime(QStringLiteral("2024-05-01T10:00Z"))->millis(), utcMillis(2024, 5, 1, 10, 0));
}

TEST(ClockFormats, TwelveHourClockAndDates) {
    const QDate day(2024, 3, 3);
    // Hours 0 and 12 are both written as 12, where a plain remainder by 12 would give 0.
    EXPECT_EQ(clock12(QDateTime(day, QTime(0, 5))), "12:05 am");
    EXPECT_EQ(clock12(QDateTime(day, QTime(9, 30))), "9:30 am");
    EXPECT_EQ(clock12(QDateTime(day, QTime(12, 0))), "12:00 pm");
    EXPECT_EQ(clock12(QDateTime(day, QTime(23, 59))), "11:59 pm");

    const QDateTime time(QDate(2023, 3, 3), QTime(14, 7));
    // The year is left out when both dates share the calendar year, however many months lie
    // between them.
    EXPECT_EQ(dayAndClock12(time, QDateTime(QDate(2024, 6, 1), QTime(8, 0))), "Mar 3, 2023, 2:07 pm");
    EXPECT_EQ(dayAndClock12(time, QDateTime(QDate(2023, 12, 31), QTime(8, 0))), "Mar 3, 2:07 pm");
    EXPECT_EQ(monthDayYear(QDateTime(QDate(2025, 12, 25), QTime(1, 0))), "Dec 25, 2025");
}
