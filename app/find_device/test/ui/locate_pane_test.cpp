// The friends side against the test service: the helping tab's answers (one per press, even when
// tapped twice), this phone's requests with their countdown, the owner's warning cards, and a
// friend's devices page that tells nothing of where the devices are. Then this device's
// readiness checks, which show nothing on this platform.
#include "find_page_fixture.h"
#include "find_device/src/ui/locate_zavevid_pane.h"
#include "service_fault.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

namespace velto {
namespace {

// Adds stored locate requests and the walk to the helping tab on top of the page fixture.
class LocatePaneTest : public testing_support::FindPageTest {
protected:
    // A request in the store, as the service would hold it after its steps.
    Json& request(qint64 id, qint64 owner, qint64 asker, const QString& status) {
        // The names are fixed whatever ids are passed: the owner is Sam and the phone is Kim's.
        // Two approvals are needed; Ann's is given, and Robin's null answer means not answered
        // yet. The times start as null, and the returned reference lets a caller set one, as in
        // `request(...)["expiresAt"] = ...`.
        Json& made = service.store("locate")["requests"][std::to_string(id)];
        made = Json{{"id", id},
                    {"ownerUserId", owner},
                    {"askerUserId", asker},
                    {"ownerName", "Sam"},
                    {"phoneName", "Kim"},
                    {"required", 2},
                    {"status", status.toStdString()},
                    {"approvals", Json::array({Json{{"userId", robinId}, {"name", "Robin"}, {"answer", Json()}},
                                               Json{{"userId", 999}, {"name", "Ann"}, {"answer", true}}})},
                    {"expiresAt", Json()},
                    {"ownerWaitEndsAt", Json()},
                    {"waitMinutes", 10},
                    {"accessMinutes", 60}};
        return made;
    }
    // Requests are stored before this call so that the pane finds them when it loads. An ASSERT
    // here ends only this helper and not the calling test, so each test still waits for its own
    // text afterwards.
    void openPane() {
        devices(Json::array());
        open();
        ASSERT_TRUE(waitShows("Zavevid"));
        ASSERT_TRUE(probe().click("Zavevid"));
        ASSERT_TRUE(waitShows("Help a friend find their phone"));
        // The probe presses no tab of a tab bar; the tab is chosen as its click would.
        auto* tabs = page->findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        tabs->setCurrentIndex(1);
    }
};

TEST_F(LocatePaneTest, AnApprovalTappedTwiceSendsOneAnswer) {
    // Robin is neither owner (50) nor asker (51), only one of the two helpers, which is what puts
    // the request under "Asked of you".
    request(1, 50, 51, "pending");
    openPane();
    ASSERT_TRUE(waitShows("Sam lost their phone")) << probe().describe().toStdString();
    // The count is of answers that are true: Ann's counts, Robin's null doesn't, so 1 of 2.
    EXPECT_TRUE(probe().shows("Sam asks to find their phone from Kim's phone. Approve only after you've spoken to Sam, so you know it's really them. 1 of 2 approvals so far."));
    auto* approve = qobject_cast<QAbstractButton*>(probe().widget("Approve", QAccessible::Button));
    ASSERT_TRUE(approve);
    // The answer is held back on its way, so the second tap comes while it runs.
    service.injectFault("POST", "/api/locate/requests/1/answer", ServiceFault::delayed(std::chrono::seconds(60)));
    approve->click();
    // The second tap meets the busy button.
    ASSERT_TRUE(probe().waitFor([&] { return probe().widget("Approve", QAccessible::Button) != approve; }));
    // The button is rebuilt while the answer is on its way, so the pointer from before is stale
    // and has to be looked up again.
    approve = qobject_cast<QAbstractButton*>(probe().widget("Approve", QAccessible::Button));
    ASSERT_TRUE(approve);
    EXPECT_FALSE(approve->isEnabled());
    // Qt ignores `click()` on a disabled button, so this tap must not lead to a second call.
    approve->click();
    // Waits until the first answer has really reached the service; releasing earlier could find
    // nothing held. The fault is cleared before the release, so requests that come after it aren't
    // held in turn.
    ASSERT_TRUE(probe().waitFor([&] { return service.heldCalls() == 1; }));
    service.clearFaults();
    service.answerDelayed();
    testing::waitForCalls();
    // Counted only after the running calls have ended, so a second answer would show up here.
    EXPECT_EQ(calls("POST", "/api/locate/requests/1/answer"), 1);
    // Answered, it leaves "Asked of you" though the request still waits for its owner.
    EXPECT_TRUE(probe().waitFor([&] { return !probe().shows("Sam lost their phone"); }));
}

TEST_F(LocatePaneTest, RequestsFromThisPhoneShowTheirStateAndTheOwnerSeesTheirWarningCard) {
    // In requests 1 and 2 Robin is the asker, one waiting for its owner and one still short of
    // approvals. In request 3 she is the owner herself, so the same pane must show it as a warning
    // instead.
    request(1, 50, robinId, "waiting")["ownerWaitEndsAt"] = isoAgo(-150).toStdString();
    request(2, 52, robinId, "pending");
    request(3, robinId, 53, "waiting")["ownerWaitEndsAt"] = isoAgo(-600).toStdString();
    openPane();
    // The 10 minutes come from `waitMinutes`, and `accessMinutes` of 60 is worded as 1 hour.
    ASSERT_TRUE(waitShows("If Sam does not approve within 10 minutes you will be granted access for 1 hour to help find their phone."))
        << probe().describe().toStdString();
    // The wait ends 150 s ahead, which is 2:30; a second may tick away before the check, so 2:29
    // passes too.
    EXPECT_TRUE(probe().shows("2:30 left") || probe().shows("2:29 left"));
    EXPECT_TRUE(probe().shows("Sam's helpers were asked. It opens when 2 of them approve."));
    EXPECT_TRUE(probe().shows("Asked · not answered yet"));
    EXPECT_TRUE(probe().shows("Kim is trying to find your phone"));
    // Only Ann is named, because Robin's entry in `approvals` has no answer.
    EXPECT_TRUE(probe().shows("Approved by Ann. With no answer from you, their phone can ring your devices, check they are on and their battery for 1 hour. Where they are is never shown."));

    auto* approveNow = qobject_cast<QAbstractButton*>(probe().widget("Approve now", QAccessible::Button));
    ASSERT_TRUE(approveNow);
    // Holds the owner's answer back, so the second press falls while the first still runs, as with
    // a helper's approval.
    service.injectFault("POST", "/api/locate/requests/3/owner", ServiceFault::delayed(std::chrono::seconds(60)));
    approveNow->click();
    ASSERT_TRUE(probe().waitFor([&] { return probe().widget("Approve now", QAccessible::Button) != approveNow; }));
    approveNow = qobject_cast<QAbstractButton*>(probe().widget("Approve now", QAccessible::Button));
    ASSERT_TRUE(approveNow);
    EXPECT_FALSE(approveNow->isEnabled());
    approveNow->click();
    ASSERT_TRUE(probe().waitFor([&] { return service.heldCalls() == 1; }));
    service.clearFaults();
    service.answerDelayed();
    ASSERT_TRUE(probe().waitFor([&] { return NotificationBar::showing("Kim's phone can ring your devices for 1 hour, never see where they are."); }));
    // The notification appears after the answer has come back, so by now both presses have had
    // their effect, and the count must still be one.
    EXPECT_EQ(calls("POST", "/api/locate/requests/3/owner"), 1);
}

TEST_F(LocatePaneTest, AFriendsDevicesPageTellsNothingOfWhereTheyAre) {
    // Points place lookups at the test service before the page is built, so that a lookup would be
    // recorded there and could be counted.
    qputenv("VELTO_GEOCODER_URL", (service.baseUrl() + "/geocoder").toUtf8());
    const qint64 sam = 60;
    // The session ends 90 minutes ahead, yet the title below reads 60 minutes left, because the
    // minutes are capped at 60.
    request(1, sam, robinId, "approved")["expiresAt"] = isoAgo(-90 * 60).toStdString();
    // The device offers photo and listen and has a full location, so when the page shows none of
    // them it is by the page's own rule and not for lack of data.
    devices(Json::array({Json{{"deviceId", 7},
                              {"name", "Sam's phone"},
                              {"platform", "ios"},
                              {"commands", Json::array({"RING", "BATTERY", "LOCATE", "PHOTO_FRONT", "LISTEN"})},
                              {"lastSeenAt", isoAgo(60).toStdString()},
                              {"location", Json{{"latitude", 52.5}, {"longitude", 13.4}, {"locatedAt", isoAgo(60).toStdString()}}},
                              {"token", "sams"}}}),
            sam);
    // Loads the requests to the end first, since `fromThisPhone()` is read right after and
    // supplies the session to open.
    testing_support::finish(locate->loadRequests());
    ASSERT_EQ(locate->fromThisPhone().size(), 1);
    open(locate->fromThisPhone()[0]);
    ASSERT_TRUE(waitShows("Sam's phone")) << probe().describe().toStdString();
    EXPECT_TRUE(probe().shows("Sam's devices · 60 minutes left"));
    EXPECT_TRUE(probe().shows("Silent ping"));
    EXPECT_TRUE(probe().shows("Ring"));
    EXPECT_FALSE(probe().shows("Front photo"));
    EXPECT_FALSE(probe().shows("Listen"));
    EXPECT_FALSE(probe().shows("Map"));
    EXPECT_FALSE(probe().shows("Directions"));
    EXPECT_FALSE(probe().shows("Ticked devices on the map"));
    EXPECT_FALSE(probe().shows("It has not said where it is yet."));
    // Lets three virtual seconds pass, so a lookup that starts with a delay would have had its
    // chance before the count of 0 is taken.
    testing::advanceOverCalls(time, std::chrono::seconds(3));
    EXPECT_EQ(calls("GET", "/geocoder/reverse"), 0);

    ASSERT_TRUE(probe().click("Ring", QAccessible::Button));
    ASSERT_TRUE(waitShows("Calling Sam's phone..."));
    // A ring for a friend's device goes through the approved request's own path, numbered 1 here,
    // and not through `/api/commands`, which serves the member's own devices.
    EXPECT_EQ(calls("POST", "/api/locate/requests/1/commands"), 1);
    qunsetenv("VELTO_GEOCODER_URL");
}

TEST(FindDeviceChecksTest, RowsFollowTheFactsAndTheSwitches) {
    using Row = FindDeviceCheckRow;
    FindDeviceHealth::Facts none;
    // Facts left unset produce no rows, even with both switches on.
    EXPECT_TRUE(findDeviceCheckRows(none, true, true, false).isEmpty()) << "this platform tells nothing";
    FindDeviceHealth::Facts facts;
    facts.locationAllowed = true;
    facts.locationAlways = false;
    facts.notificationsAllowed = false;
    facts.batteryUnrestricted = false;
    facts.backgroundRestricted = true;
    facts.dndAccess = true;
    // After the facts, the second flag is the ring switch and the last one asks for problems only.
    // Restricted battery use and restricted background use share one row, so five facts besides
    // `locationAllowed` give four titles.
    const QList<Row> rows = findDeviceCheckRows(facts, true, true, false);
    QStringList titles;
    for (const Row& row : rows) titles << row.title;
    EXPECT_EQ(titles, QStringList({"Location: only while using the app", "Notifications are off", "Battery: background use is off",
                                   "Do Not Disturb: the ring gets through it"}));
    QStringList problems;
    // Location while in use and granted Do Not Disturb access are told in the full list but are no
    // problems, so two of the four rows remain.
    for (const Row& row : findDeviceCheckRows(facts, true, true, true)) problems << row.title;
    EXPECT_EQ(problems, QStringList({"Notifications are off", "Battery: background use is off"}));
    EXPECT_TRUE(findDeviceCheckRows(facts, false, false, false).isEmpty()) << "both switches off";
    // The ring switch off drops the Do Not Disturb row.
    EXPECT_EQ(findDeviceCheckRows(facts, true, false, false).size(), 3);
}

TEST_F(LocatePaneTest, TheWarningBoxShowsOnlyWhenAFactIsAProblem) {
    devices(Json::array());
    open();
    ASSERT_TRUE(waitShows("Seen in the last 7 days"));
    // The filter title was awaited first, so the page is built and the box is truly absent, not
    // just late.
    EXPECT_FALSE(probe().shows("Make this phone easier to find"));
    FindDeviceHealth::Facts facts;
    facts.notificationsAllowed = false;
    // The facts change while the page is open, so the box has to appear without opening it again.
    health->setFacts(facts);
    ASSERT_TRUE(waitShows("Make this phone easier to find")) << probe().describe().toStdString();
    EXPECT_TRUE(probe().shows("Notifications are off"));
}

}  // namespace
}  // namespace velto
