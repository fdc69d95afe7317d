// Whom the battery is shared with, against the test service: the load and its odd entries, a
// change that shows at once and goes back when refused, and what the preferences copy gives a
// silent ping's answer.
#include "battery_fixture.h"

#include "api_client/src/api_client.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QSignalSpy>

namespace velto {
namespace {

using testing_support::BatteryTest;
using testing_support::finish;

// Proves that the load sends no request at all without an account. The request log is cleared
// after the sign-out, so whatever logging out itself sends cannot blur the count.
TEST_F(BatteryTest, SignedOutNothingIsLoaded) {
    finish(account->logOut());
    service.clearRequests();
    finish(shares->load());
    EXPECT_EQ(callsTo("GET", "/api/battery/shares"), 0);
}

// The answer holds four entries, of which two survive. 42 is taken as it stands, 7 is kept
// although its charging value is text and so counts as false, and the id "9" given as text and the
// bare number 5 are both dropped.
TEST_F(BatteryTest, LoadTakesTheNumericIdsAndKeepsACopy) {
    service.injectFault("GET", "/api/battery/shares",
                        ServiceFault::answer(200, Json{{"shares", Json::array({Json{{"userId", 42}, {"charging", true}},
                                                                               Json{{"userId", 7}, {"charging", "yes"}},
                                                                               Json{{"userId", "9"}}, Json(5)})}}));
    QSignalSpy told(shares.get(), &BatteryShares::changed);
    finish(shares->load());
    // The ids come back in ascending order, although the answer named 42 before 7.
    EXPECT_EQ(shares->userIds(), (QList<qint64>{7, 42}));
    EXPECT_TRUE(shares->chargingWith(42));
    EXPECT_FALSE(shares->chargingWith(7));
    // One signal covers the whole load, not one for each entry taken.
    EXPECT_EQ(told.count(), 1);
    // The copy is compared as text, so its key order matters too: 7 stands before 42 by number,
    // where sorting the keys as text would put "42" first.
    EXPECT_EQ(keptCopy(), R"({"7":false,"42":true})");

    // The earlier answer is removed first, so that the second load can meet only the 503. A failed
    // load must leave the ids of the last good one in place and write a debug line.
    service.clearFaults();
    service.injectFault("GET", "/api/battery/shares", ServiceFault::answer(503));
    DebugLineCapture lines;
    finish(shares->load());
    EXPECT_EQ(shares->userIds(), (QList<qint64>{7, 42}));
    EXPECT_TRUE(lines.contains("battery shares: "));
}

// 1e300 and -1e300 are valid JSON numbers but far beyond a qint64, which ends near 9.2e18, and C++
// leaves the conversion of such a double undefined. They have to be sorted out before converting,
// without losing the good entry for 12 behind them.
TEST_F(BatteryTest, IdsNoWholeNumberCanHoldAreSkipped) {
    service.injectFault("GET", "/api/battery/shares",
                        ServiceFault::answer(200, Json{{"shares", Json::array({Json{{"userId", 1e300}}, Json{{"userId", -1e300}},
                                                                               Json{{"userId", 12}, {"charging", true}}})}}));
    finish(shares->load());
    EXPECT_EQ(shares->userIds(), (QList<qint64>{12}));
    EXPECT_TRUE(shares->chargingWith(12));
}

TEST_F(BatteryTest, ASetShowsAtOnceAndReachesTheService) {
    QList<bool> seen;
    // The slot reads the state while the signal is being sent, so the list holds what a listener
    // would see at that moment. A single true means that the service's acceptance brings no second
    // signal.
    QObject::connect(shares.get(), &BatteryShares::changed, [&] { seen.append(shares->sharesWith(samId)); });
    EXPECT_TRUE(*finish(shares->set(samId, true, true))->value);
    EXPECT_EQ(seen, QList<bool>{true});
    EXPECT_EQ(serviceShares(), (Json{{std::to_string(samId), true}}));
    EXPECT_EQ(BatteryShares::stored(prefs), (BatteryShares::Shares{{samId, true}}));

    // Stopping never sends the charging state along.
    EXPECT_TRUE(*finish(shares->set(samId, false, true))->value);
    // The call above passed true for charging, yet the body that went out says false, because
    // share is false.
    const auto sent = service.requestsTo("PUT", "/api/battery/shares");
    EXPECT_EQ(json::parse(sent.last().body).value(),
              (Json{{"userId", samId}, {"share", false}, {"charging", false}}));
    // Stopping removes the entry itself instead of keeping it with a false value, both in memory
    // and in the preferences.
    EXPECT_FALSE(shares->any());
    EXPECT_TRUE(BatteryShares::stored(prefs).isEmpty());
}

TEST_F(BatteryTest, ARefusedSetPutsThePreviousEntryBack) {
    // This first set succeeds before the fault is put in, so there is an earlier entry, shared
    // without charging, for the refused set to return to.
    ASSERT_TRUE(*finish(shares->set(samId, true, false))->value);
    service.injectFault("PUT", "/api/battery/shares", ServiceFault::answer(503));
    DebugLineCapture lines;

    QList<bool> charging;
    QObject::connect(shares.get(), &BatteryShares::changed, [&] { charging.append(shares->chargingWith(samId)); });
    EXPECT_FALSE(*finish(shares->set(samId, true, true))->value);
    EXPECT_EQ(charging, (QList<bool>{true, false}));  // shown at once, then taken back
    // Going back means restoring the old entry, not dropping it: the share with samId stays, with
    // charging false again.
    EXPECT_TRUE(shares->sharesWith(samId));

    // kimId had no entry before, so here going back removes the one shown in the meantime. The
    // preferences must end with samId's old entry alone.
    EXPECT_FALSE(*finish(shares->set(kimId, true))->value);
    EXPECT_FALSE(shares->sharesWith(kimId));
    EXPECT_EQ(BatteryShares::stored(prefs), (BatteryShares::Shares{{samId, false}}));
    EXPECT_TRUE(lines.contains("battery share: "));
}

TEST_F(BatteryTest, TwoQuickTogglesWithTheFirstRefusedEndAsTheSecondLeftThem) {
    ASSERT_TRUE(*finish(shares->set(samId, true, false))->value);
    // Limited to one use, the fault refuses the first PUT and lets the second through.
    service.injectFault("PUT", "/api/battery/shares", ServiceFault::answer(503).times(1));
    DebugLineCapture lines;
    // Both sets are started before either is finished, so the second is made while the first is
    // still open. When the first is refused, it must not put its previous entry back over the
    // removal that the second has made since.
    auto refused = shares->set(samId, true, true);
    auto stopped = shares->set(samId, false);
    EXPECT_FALSE(*finish(std::move(refused))->value);
    EXPECT_TRUE(*finish(std::move(stopped))->value);
    EXPECT_FALSE(shares->sharesWith(samId));
    EXPECT_EQ(serviceShares(), Json::object());
    EXPECT_TRUE(lines.contains("battery share: "));
}

// No fault is injected here: the service itself turns down the id 999999, and the entry must not
// remain afterwards.
TEST_F(BatteryTest, AMemberWhoIsNoMemberIsRefusedByTheService) {
    EXPECT_FALSE(*finish(shares->set(999999, true))->value);
    EXPECT_FALSE(shares->any());
}

TEST(BatteryStoredCopy, ReadsWhatItCanOfThePreference) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("preferences.json"));
    // A preference that was never written reads as no shares.
    EXPECT_TRUE(BatteryShares::stored(prefs).isEmpty());
    // In the second case the ids 42 and 8 stay, with charging false because their values are not
    // booleans, while the key "me" is skipped as no number. An array or text that is not JSON
    // gives an empty result instead of a failure.
    const struct {
        const char* kept;
        BatteryShares::Shares shares;
    } cases[] = {
        {R"({"42":true,"7":false})", {{42, true}, {7, false}}},
        {R"({"42":"true","me":true,"8":1})", {{42, false}, {8, false}}},
        {R"(["42"])", {}},
        {"not json", {}},
    };
    for (const auto& each : cases) {
        prefs.setText("velto_battery.shares", each.kept);
        EXPECT_EQ(BatteryShares::stored(prefs), each.shares) << each.kept;
    }
}

TEST(BatteryPingAnswer, GivesTheLevelToThoseSharedWithOnly) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("preferences.json"));
    prefs.setText("velto_battery.shares", R"({"42":true,"7":false})");
    testing_support::FakeBattery battery;
    // The expected answers contain an exact time, so the clock must be the virtual one; the
    // instant in `at` is the one it shows here.
    VirtualTime time;
    const Json at = "2024-01-01T00:00:00.000Z";
    // User 7 gets the level without any charging key, even while the battery charges, and 42 gets
    // the key as well, true for a full battery too. Levels are held to 0 to 100, so 104 answers
    // 100 and -3 answers 0. User 8 is not in the preference and gets an empty object, as does 42
    // when there is no reading.
    const struct {
        qint64 userId;
        std::optional<BatteryReading> reading;
        Json answer;
    } cases[] = {
        {7, BatteryReading{57, PowerState::charging}, Json{{"battery", Json{{"percent", 57}, {"at", at}}}}},
        {42, BatteryReading{57, PowerState::full}, Json{{"battery", Json{{"percent", 57}, {"charging", true}, {"at", at}}}}},
        {42, BatteryReading{104, PowerState::notCharging},
         Json{{"battery", Json{{"percent", 100}, {"charging", false}, {"at", at}}}}},
        {7, BatteryReading{-3, PowerState::discharging}, Json{{"battery", Json{{"percent", 0}, {"at", at}}}}},
        {42, std::nullopt, Json::object()},
        // A level whose state the system does not know is reported, but not answered.
        {42, BatteryReading{57, PowerState::unknown}, Json::object()},
        {8, BatteryReading{57, PowerState::charging}, Json::object()},
    };
    for (const auto& each : cases) {
        battery.reading = each.reading;
        EXPECT_EQ(BatteryShares::answerFor(each.userId, prefs, battery), each.answer) << each.userId;
    }
}

}  // namespace
}  // namespace velto
