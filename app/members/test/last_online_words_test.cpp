/*
 * Checks the words for a last-online value against a known local day. The fixture pins the time
 * zone of the process, turns local times into instants and puts the old zone back afterwards. The
 * table test sets the virtual clock to a case's `now` before it asks for the words.
 */
#include "members/src/last_online_words.h"
#include "toolkit_core/src/clock.h"

#include <gtest/gtest.h>
#include <ctime>

namespace velto {
namespace {

// Local time pinned one hour east of UTC, without summer time.
struct LastOnlineWords : ::testing::Test {
    QByteArray oldTz = qgetenv("TZ");
    LastOnlineWords() {
        // POSIX counts the offset westwards, so -1 means one hour ahead of UTC. tzset() makes the
        // C library read the new value.
        qputenv("TZ", "CET-1");
        tzset();
    }
    ~LastOnlineWords() override {
        // An empty TZ and an unset one look the same here; both end up unset.
        if (oldTz.isEmpty()) qunsetenv("TZ");
        else qputenv("TZ", oldTz);
        tzset();
    }
    static Timestamp local(int day, int hour, int minute) {
        // Reads the wall time as UTC and takes off the hour: local(12, 3, 0) is 02:00 UTC.
        return Timestamp::fromMillis(QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch() -
                                     3600000);
    }
    static QString utcText(Timestamp at) { return at.toUtc().toString(Qt::ISODateWithMs); }
};

TEST_F(LastOnlineWords, ReadAgainstTheLocalDay) {
    struct Case {
        Timestamp now;
        std::optional<QString> value;
        std::optional<QString> words;
    };
    const Timestamp evening = local(12, 20, 0);
    const Timestamp earlyMorning = local(12, 3, 0);
    // The same seven hours give "Today" at 20:00, as 13:00 is the same day, but "Yesterday" at
    // 03:00, as 20:00 lies before midnight.
    const std::vector<Case> cases = {
        {evening, "now", "Now"},
        {evening, utcText(evening.plusSeconds(-600)), "An hour ago"},
        {evening, utcText(evening.plusSeconds(-7199)), "An hour ago"},
        {evening, utcText(evening.plusSeconds(3600)), "An hour ago"},  // ahead of us
        {evening, utcText(evening.plusSeconds(-3 * 3600)), "A few hours ago"},
        {evening, utcText(evening.plusSeconds(-7 * 3600)), "Today"},
        {earlyMorning, utcText(earlyMorning.plusSeconds(-7 * 3600)), "Yesterday"},
        {evening, utcText(local(10, 12, 0)), "This week"},
        {evening, utcText(evening.plusSeconds(-7 * 86400)), "This week"},
        {evening, utcText(evening.plusSeconds(-7 * 86400 - 1)), "Over a week ago"},
        {evening, "2026-03-12T11:00:00", "Today"},  // no zone: local time
        {evening, "last tuesday", std::nullopt},
        {evening, "", std::nullopt},
        {evening, std::nullopt, std::nullopt},
    };
    for (const Case& test : cases) {
        VirtualTime time(test.now);
        EXPECT_EQ(lastOnlineWords(test.value), test.words) << test.value.value_or("(none)").toStdString();
    }
}

}  // namespace
}  // namespace velto
