// The battery reports on virtual time against the test service: nothing while nobody may see
// it, an unchanged level again only once the last report is old, a change at the next turn, the
// first friend forcing one, and the sends that failed or had nothing to read.
#include "battery_fixture.h"

#include "battery/src/battery_reporter.h"
#include "mock_upower.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "wait_for_calls.h"

#include <QRegularExpression>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::waitUntil;
using namespace std::chrono_literals;

class BatteryReporterTest : public testing_support::BatteryTest {
protected:
    void SetUp() override {
        BatteryTest::SetUp();
        reporter = std::make_unique<BatteryReporter>(
            BatteryReporter::Services{*account, *shares, battery, prefs, lifecycle}, newClient());
    }
    void TearDown() override {
        reporter.reset();
        BatteryTest::TearDown();
    }
    int reports() const { return callsTo("PUT", "/api/battery"); }
    Json lastSent() const { return json::parse(service.requestsTo("PUT", "/api/battery").last().body).value_or(Json()); }
    // Starts and lets the first load and report end.
    void start() {
        reporter->start();
        ASSERT_TRUE(waitUntil([&] { return callsTo("GET", "/api/battery/shares") == 1; }));
        settle();
    }
    // The reports on the wire end before the clock moves on: their time limit would fire first.
    void settle() { testing::waitForCalls(); }
    // Moves time on and waits until the reports number `expected`.
    void after(std::chrono::seconds by, int expected) {
        time.advance(by);
        waitUntil([&] { return reports() >= expected; });
        settle();
        EXPECT_EQ(reports(), expected) << "after " << by.count() << " s more";
    }

    VirtualTime time;
    AppLifecycle lifecycle;
    std::unique_ptr<BatteryReporter> reporter;
};

TEST_F(BatteryReporterTest, WithNobodyToSeeItNothingIsSent) {
    start();
    after(300s, 0);
    battery.change(BatteryReading{20, PowerState::charging});
    after(0s, 0);
    EXPECT_FALSE(reporter->lastReport());
}

TEST_F(BatteryReporterTest, AnUnchangedLevelGoesAgainOnlyOnceTheLastReportIsOld) {
    service.store("battery")[std::to_string(robinId)]["shares"] = Json{{std::to_string(samId), false}};
    start();
    // The load's first share and the start itself may both send: reports are not queued.
    const int first = reports();
    ASSERT_GE(first, 1);
    EXPECT_EQ(lastSent(), (Json{{"percent", 80}, {"charging", false}, {"self", false}}));

    after(300s, first);  // 300 s old: not yet
    after(300s, first);  // exactly 600 s: still not
    after(300s, first + 1);
    battery.reading = BatteryReading{79, PowerState::discharging};
    after(300s, first + 2);
    EXPECT_EQ(lastSent()["percent"], 79);
    battery.change(BatteryReading{79, PowerState::charging});
    after(0s, first + 3);
    EXPECT_EQ(lastSent()["charging"], true);
}

TEST_F(BatteryReporterTest, TheFirstFriendToSeeItForcesAReport) {
    start();
    ASSERT_EQ(reports(), 0);
    finish(shares->set(samId, true));
    after(0s, 1);
    finish(shares->set(kimId, true));
    after(0s, 1);
}

TEST_F(BatteryReporterTest, AFailedReportIsSentAgainAtTheNextTurn) {
    finish(shares->set(samId, true));
    service.injectFault("PUT", "/api/battery", ServiceFault::answer(503));
    DebugLineCapture lines;
    start();
    EXPECT_TRUE(lines.contains("battery report: "));
    EXPECT_FALSE(reporter->lastReport());
    service.clearFaults();
    const int failed = reports();
    after(300s, failed + 1);
    ASSERT_TRUE(reporter->lastReport());
    EXPECT_EQ(reporter->lastReport()->percent, 80);
}

TEST_F(BatteryReporterTest, WithoutABatteryOrSignedOutNothingIsSent) {
    finish(shares->set(samId, true));
    battery.reading.reset();
    DebugLineCapture lines;
    start();
    after(900s, 0);
    // Said once, not at each of the three turns.
    EXPECT_EQ(lines.lines().filter(QRegularExpression("^battery report: ")).size(), 1) << lines.lines().join('\n').toStdString();
    battery.reading = BatteryReading{50, PowerState::discharging};
    finish(account->logOut());
    battery.change(BatteryReading{40, PowerState::discharging});
    after(900s, 0);
}

TEST_F(BatteryReporterTest, ItsOwnDevicesAloneAreEnoughAndComingBackReloads) {
    prefs.setBool("velto_battery.share_with_self", true);
    start();
    EXPECT_TRUE(reporter->shareWithSelf());
    ASSERT_GE(reports(), 1);
    EXPECT_EQ(lastSent()["self"], true);

    service.store("battery")[std::to_string(robinId)]["shares"] = Json{{std::to_string(kimId), true}};
    lifecycle.setState(AppLifecycleState::resumed);
    ASSERT_TRUE(waitUntil([&] { return shares->sharesWith(kimId); }));
    EXPECT_EQ(callsTo("GET", "/api/battery/shares"), 2);
    reporter->start();  // once per process
    settle();
    EXPECT_EQ(callsTo("GET", "/api/battery/shares"), 2);
}

TEST_F(BatteryReporterTest, AUPowerChangeIsSentWithoutWaitingForAPoll) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_SYSTEM_BUS")) GTEST_SKIP() << "runs under private_system_bus.sh";
    testing_support::MockUPower upower;
    ASSERT_TRUE(upower.started);
    upower.display(2, 80, true);
    UPowerBattery fromUPower;
    reporter = std::make_unique<BatteryReporter>(
        BatteryReporter::Services{*account, *shares, fromUPower, prefs, lifecycle}, newClient());
    finish(shares->set(samId, true));
    start();
    const int first = reports();
    ASSERT_GE(first, 1);
    EXPECT_EQ(lastSent()["percent"], 80);

    // The project clock stands still: only UPower's signal can bring the change.
    upower.set(QStringLiteral("Percentage"), 64.0);
    ASSERT_TRUE(waitUntil([&] { return reports() > first; }));
    settle();
    EXPECT_EQ(lastSent(), (Json{{"percent", 64}, {"charging", false}, {"self", false}}));
    reporter.reset();
}

}  // namespace
}  // namespace velto
