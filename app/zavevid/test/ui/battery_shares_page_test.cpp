// Who can see the member's battery, against the test service: the row's words, the page after
// the picker adds two and drops one, a refused change named in the banner, the same choice
// again doing nothing, and one friend's switches following the service.
#include "battery/src/battery_shares.h"
#include "battery/src/ui/battery_share_tile.h"
#include "friends_fixture.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/timers.h"
#include "wait_for_calls.h"
#include "zavevid/src/ui/battery_shares_page.h"
#include "zavevid/src/velto_circles.h"

namespace velto {
namespace {

using testing_support::finish;

// Checks the row's words for none, one and several friends, then runs the shares page and a single
// friend's tile against the in-process service. Shares are put straight into the service's store
// under Robin's id before a page opens, and the picker gives an answer the test chose. Results are
// read from three sides: the texts and switches the probe finds, the stored shares, and the calls
// the service logged. A stored share maps a friend's id to a bool that tells whether charging is
// shared too.
TEST(BatteryWhoRow, CountsTheFriendsWhoSeeIt) {
    EXPECT_EQ(BatteryWhoRow::subtitleFor(0), "Nobody");
    EXPECT_EQ(BatteryWhoRow::subtitleFor(1), "1 friend");
    EXPECT_EQ(BatteryWhoRow::subtitleFor(3), "3 friends");
}

class BatterySharesPageTest : public testing_support::FriendsTest {
protected:
    // Kim and Lee get accounts, but their tokens are dropped because no test here acts as them.
    // The shares and circles are made before any page, since the pages take them by reference.
    void SetUp() override {
        FriendsTest::SetUp();
        otherMember(kimId, "kim");
        otherMember(leeId, "lee");
        shares = std::make_unique<BatteryShares>(*account, prefs, newClient());
        circles = std::make_unique<VeltoCircles>(*account, prefs, newClient());
        nav.resize(480, 800);
        nav.show();
        nav.open(PageRoute::of([] { return new QWidget; }));
    }
    // Pages go first, then deferred work, then the objects the pages refer to, and last the base,
    // which owns the account's helpers.
    void TearDown() override {
        nav.popUntilFirst();
        Deferred::drain();
        circles.reset();
        shares.reset();
        FriendsTest::TearDown();
    }
    // The page, whose picker answers `picked` and whose members are named after their handles.
    void openPage(std::optional<QList<qint64>> picked) {
        const auto nameOf = [this](qint64 userId) -> QCoro::Task<QString> {
            co_return userId == samId ? QStringLiteral("Sam") : userId == kimId ? QStringLiteral("Kim") : QStringLiteral("Lee");
        };
        // The title and the starting choice are kept in the fixture, so a test can check what the
        // page handed to the picker.
        const auto pick = [this, picked](QWidget*, QString title, QList<qint64> initial) -> QCoro::Task<std::optional<QList<qint64>>> {
            pickerTitle = title;
            pickerStart = initial;
            co_return picked;
        };
        // The builder copies nameOf and pick, so it does not depend on the locals of openPage().
        nav.open(PageRoute::of([=, this] { return page = new BatterySharesPage(*shares, *circles, nameOf, pick); }));
        // The page pointer is tested first because the builder may not have run yet. A logged GET
        // shows that the read was sent, not that its answer was handled, hence the further wait
        // below.
        ASSERT_TRUE(probe.waitFor([&] { return page && callsTo("GET", "/api/battery/shares") > 0; }));
        // The load has answered once a member it found has their name on the page.
        if (!service.store("battery")[std::to_string(robinId)]["shares"].empty()) {
            // This waits for Sam by name, so shares stored before openPage() must include him;
            // with Kim alone the wait would run out and fail.
            ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Sam"); }));
        }
        testing::waitForCalls();
    }
    ToggleSwitch* switchOf(const QString& name) const {
        // Null when the probe finds no such checkbox or the widget is no ToggleSwitch, so callers
        // check or wait before using it.
        return qobject_cast<ToggleSwitch*>(probe.widget(name, QAccessible::CheckBox));
    }
    Json serviceShares() { return service.store("battery")[std::to_string(robinId)]["shares"]; }
    void shareWithSam() {
        // Written into the store without a request, so no PUT is logged for it. False shares the
        // battery without its charging.
        service.store("battery")[std::to_string(robinId)]["shares"] = Json{{std::to_string(samId), false}};
    }

    VirtualTime time;
    Navigator nav;
    ScreenProbe probe{&nav};
    std::unique_ptr<BatteryShares> shares;
    std::unique_ptr<VeltoCircles> circles;
    QPointer<BatterySharesPage> page;
    QString pickerTitle;
    QList<qint64> pickerStart;
    qint64 kimId = 0;
    qint64 leeId = 0;
};

TEST_F(BatterySharesPageTest, AddingTwoAndDroppingOneKeepsTheDroppedCardWithItsSwitchOff) {
    shareWithSam();
    // The picker answers with the whole new choice, not with additions: Sam is shared now and
    // missing from the list, so he is dropped.
    openPage(QList<qint64>{kimId, leeId});
    EXPECT_TRUE(probe.shows("Sam"));
    EXPECT_FALSE(probe.shows("Nobody sees your battery"));

    probe.click("Share with a friend", QAccessible::Button);
    // From {Sam} to {Kim, Lee}: two ids are new and one is gone, which gives "2 added · 1 no
    // longer see it".
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("2 added · 1 no longer see it"); })) << probe.describe().toStdString();
    EXPECT_EQ(pickerTitle, "Share your battery with…");
    EXPECT_EQ(pickerStart, QList<qint64>{samId});
    // New shares begin with false: picking a friend shares the battery level but not whether it is
    // charging.
    EXPECT_EQ(serviceShares(), (Json{{std::to_string(kimId), false}, {std::to_string(leeId), false}}));
    // The page lists more than the service holds: Sam is gone from the stored shares but keeps his
    // place here.
    EXPECT_EQ(page->listed(), (QSet<qint64>{samId, kimId, leeId}));
    auto* samSwitch = switchOf("Share my battery with Sam");
    ASSERT_TRUE(samSwitch);
    EXPECT_FALSE(samSwitch->isOn());
    // The first operand guards the second: a missing switch fails the check instead of being
    // dereferenced.
    EXPECT_TRUE(switchOf("Share my battery with Kim") && switchOf("Share my battery with Kim")->isOn());
}

TEST_F(BatterySharesPageTest, RefusedChangesAreNamedOnceAndTakenBack) {
    openPage(QList<qint64>{kimId, leeId});
    EXPECT_TRUE(probe.shows("Nobody sees your battery"));
    // The fault is set for PUT alone and after the page has opened, so the reads still answer.
    service.injectFault("PUT", "/api/battery/shares", ServiceFault::answer(503));
    probe.click("Share with a friend", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Could not change Kim, Lee. Try again."); }))
        << probe.describe().toStdString();
    // The local shares must be empty again too, not just the switches on the page.
    EXPECT_FALSE(shares->any());
    ASSERT_TRUE(switchOf("Share my battery with Kim"));
    EXPECT_FALSE(switchOf("Share my battery with Kim")->isOn());
}

TEST_F(BatterySharesPageTest, TheSameChoiceAgainSendsNothing) {
    shareWithSam();
    openPage(QList<qint64>{samId});
    // Forgets the calls made while opening, so that the count below covers the click alone.
    service.clearRequests();
    probe.click("Share with a friend", QAccessible::Button);
    // A change would be on its way by now: let it reach the service.
    probe.waitFor([] { return false; }, std::chrono::milliseconds(100));
    testing::waitForCalls();
    EXPECT_EQ(callsTo("PUT", "/api/battery/shares"), 0);
    EXPECT_FALSE(probe.shows("added"));
}

TEST_F(BatterySharesPageTest, AFocusedSwitchStaysWhileAnotherFriendsCardChanges) {
    service.store("battery")[std::to_string(robinId)]["shares"] = Json{{std::to_string(samId), false}, {std::to_string(kimId), false}};
    // Kim's name comes a second late, after the member has gone to Sam's switch.
    const auto nameOf = [samId = samId](qint64 userId) -> QCoro::Task<QString> {
        if (userId != samId) {
            // The delay follows the virtual clock, so Kim's name stays open until the test
            // advances time by a second.
            auto waiting = delay(std::chrono::seconds(1));
            co_await waiting;
            co_return QStringLiteral("Kim");
        }
        co_return QStringLiteral("Sam");
    };
    const auto pick = [](QWidget*, QString, QList<qint64>) -> QCoro::Task<std::optional<QList<qint64>>> { co_return std::nullopt; };
    nav.open(PageRoute::of([=, this] { return page = new BatterySharesPage(*shares, *circles, nameOf, pick); }));
    // The "…" stands in Kim's place while her name is missing; seeing it beside Sam's switch
    // proves that he is ready first.
    ASSERT_TRUE(probe.waitFor([&] { return switchOf("Share my battery with Sam") && probe.shows("…"); }));
    // If the page deleted this switch while updating, the pointer would turn null and the
    // comparison below would fail.
    QPointer<ToggleSwitch> samSwitch = switchOf("Share my battery with Sam");
    samSwitch->setFocus();

    time.advance(std::chrono::seconds(1));
    ASSERT_TRUE(probe.waitFor([&] { return switchOf("Share my battery with Kim"); }));
    // Kim's share is changed through the shares object and not by a click, which could itself move
    // the focus.
    finish(shares->set(kimId, true, true));
    ASSERT_TRUE(probe.waitFor([&] { return switchOf("Share my battery with Kim")->isOn(); }));
    // The same widget must still be there: a rebuilt card would look alike but would have lost the
    // member's focus.
    EXPECT_EQ(switchOf("Share my battery with Sam"), samSwitch.data());
    EXPECT_TRUE(samSwitch->hasFocus());
}

TEST_F(BatterySharesPageTest, AFriendsSwitchesShareTheBatteryThenItsChargingAndFlipBackWhenRefused) {
    BatteryShareTile* tile = nullptr;
    nav.open(PageRoute::of([&] { return tile = new BatteryShareTile(*shares, samId, QStringLiteral("Sam")); }));
    ASSERT_TRUE(probe.waitFor([&] { return tile != nullptr; }));
    EXPECT_TRUE(probe.shows("They see your battery percent on your picture and in your profile. Never while you appear offline to them."));
    // Without a share there is no charging switch at all; the accessor gives null rather than a
    // disabled switch.
    EXPECT_FALSE(tile->chargingSwitch());

    probe.click("Share my battery with Sam", QAccessible::CheckBox);
    // PUT number one, for the share itself. The charging switch must exist before the next click
    // can find it.
    ASSERT_TRUE(probe.waitFor([&] { return tile->chargingSwitch() && callsTo("PUT", "/api/battery/shares") == 1; }));
    probe.click("Also share whether it is charging", QAccessible::CheckBox);
    ASSERT_TRUE(probe.waitFor([&] { return serviceShares() == Json{{std::to_string(samId), true}}; }));
    EXPECT_TRUE(tile->chargingSwitch()->isOn());

    service.injectFault("PUT", "/api/battery/shares", ServiceFault::answer(503));
    // This click turns sharing off. The 503 refuses it, so the switch has to come back on.
    probe.click("Share my battery with Sam", QAccessible::CheckBox);
    // Refused calls count as well: one for the share, one for the charging, one for this attempt.
    // Waiting for the third keeps the next check from passing before the click has had any effect.
    ASSERT_TRUE(probe.waitFor([&] { return callsTo("PUT", "/api/battery/shares") == 3; }));
    ASSERT_TRUE(probe.waitFor([&] { return tile->shareSwitch()->isOn(); }));
    // The charging choice comes back with the share, not reset to off as for a new one.
    EXPECT_TRUE(tile->chargingSwitch()->isOn());
}

}  // namespace
}  // namespace velto
