// The friend-requests chip and its panel against the test service: what the chip says for one
// request and for five, folding the rows, answering one, and signing out.
#include "account/src/services/friend_requests.h"
#include "account/src/ui/friend_requests_bar.h"
#include "app/account/test/member_test_support.h"
#include "screen_probe.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::waitUntil;

// Drives the friend-requests chip and its panel with requests that other signed-up members post
// through the test service. The fixture keeps Robin's id and one FriendRequests object: asks()
// adds an incoming request as somebody else, showChips() puts the chip source on screen, and the
// tests read and press what a ScreenProbe finds. Requests must be posted before the screen is
// shown or followed by a push, because the list changes when it is read again. Teardown goes from
// the widgets down to the account, since each layer refers to the one below it.
class FriendRequestsBarTest : public testing_support::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        robin = signUp("robin");
        requests = std::make_unique<FriendRequests>(*account, prefs, lifecycle);
    }
    void TearDown() override {
        // The chip source was built on *requests, so the chips go first and their deferred work is
        // drained. A read may still be under way, so requests is destroyed after loading() turns
        // false, and the account it refers to goes last, in the base teardown.
        chips.reset();
        Deferred::drain();
        waitUntil([&] { return !requests->loading(); });
        requests.reset();
        SignedInTest::TearDown();
    }
    // A member with a device of their own asks Robin.
    void asks(const QString& handle) {
        // The device id is held outside any one account, so it is forgotten before the second
        // member loads, letting them get an id from their own preferences. The same is done at the
        // end, followed by a load from prefs, so that later calls run as Robin's device again.
        DeviceId::forgetForTest();
        Preferences theirPrefs(dir.filePath(handle + ".json"));
        MemorySecureStore theirSecrets;
        VeltoAccount them(theirPrefs, theirSecrets, newClient());
        finish(them.load());
        const auto made = finish(them.signUp(handle + "@example.com", handle, "pw-" + handle, "", handle));
        ASSERT_TRUE(made->value);
        ApiClient::PostOptions options;
        // The call goes through Robin's client but carries the new member's token, which is what
        // makes the service record them as the one asking.
        options.token = made->value->deviceToken;
        finish(account->api().post("/api/friendrequests", Json{{"userId", robin}}, options));
        DeviceId::forgetForTest();
        finish(DeviceId::load(prefs));
    }
    void showChips() {
        chips = std::make_unique<PinnedChips>(
            std::vector<PinnedChipSource>{FriendRequestsBar::chipSource(*requests, *account, requests.get())},
            new QWidget, false);
        chips->resize(420, 700);
        chips->show();
    }
    int acceptCalls() const {
        int count = 0;
        // endsWith gives a bool that adds 0 or 1, so accepts are counted whatever request id
        // stands earlier in the path.
        for (const LoggedRequest& logged : service.requests()) count += logged.path.endsWith("/accept");
        return count;
    }

    AppLifecycle lifecycle;
    qint64 robin = 0;
    std::unique_ptr<FriendRequests> requests;
    std::unique_ptr<PinnedChips> chips;
    VirtualTime time;
};

TEST_F(FriendRequestsBarTest, OneRequestIsSpokenWithTheRequestersNameAndHasNoMoreButton) {
    asks("sam");
    showChips();
    ScreenProbe probe(chips.get());
    const QString spoken = "sam wants to be your friend. Show to accept or decline";
    ASSERT_TRUE(probe.waitFor([&] { return probe.find(spoken) != nullptr; }));
    // The visible label gives the count while the spoken text names the requester, so a single
    // request has two different wordings to check.
    EXPECT_EQ(chips->chips().front()->chip().label, "1 friend request");
    probe.click(spoken);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("sam wants to be your friend"); }));
    EXPECT_TRUE(probe.find("Decline", QAccessible::Button));
    EXPECT_FALSE(probe.find("Profile", QAccessible::Button));  // no member page in this build
    // The texts are joined so that one search covers the whole screen. One request is below the
    // two-row fold, so nothing may offer to unfold.
    EXPECT_FALSE(probe.texts().join('|').contains("more"));

    // Signing out hides the chip at once.
    finish(account->logOut(true, false));
    EXPECT_TRUE(chips->chips().empty());
}

TEST_F(FriendRequestsBarTest, FiveRequestsFoldToTwoRowsAndAcceptRemovesTheRowAtOnce) {
    const QStringList members{"ann", "ben", "cat", "dan", "eve"};
    for (const QString& member : members) asks(member);
    showChips();
    ScreenProbe probe(chips.get());
    const QString spoken = "5 friend requests. Show to accept or decline";
    ASSERT_TRUE(probe.waitFor([&] { return probe.find(spoken) != nullptr; }));
    EXPECT_EQ(chips->chips().front()->chip().label, "5 friend requests");
    probe.click(spoken);
    // Counts the members whose own row is on screen. With five requests the chip's text names
    // nobody, so a match can come from the panel alone.
    const auto rowsShown = [&] {
        int count = 0;
        for (const QString& member : members) count += probe.shows(member + " wants to be your friend");
        return count;
    };
    ASSERT_TRUE(probe.waitFor([&] { return rowsShown() == 2; }));
    // Five requests with two rows shown leave 5 - 2 = 3 behind the button.
    ASSERT_TRUE(probe.click("3 more", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return rowsShown() == 5; }));
    EXPECT_TRUE(probe.find("Show fewer", QAccessible::Button));

    // These checks run straight after the click, with no wait between, because waiting would let
    // the event loop send the call. The list has already gone from 5 to 4 while the number of
    // accept calls is unchanged.
    const int callsBefore = acceptCalls();
    ASSERT_TRUE(probe.click("Accept", QAccessible::Button));
    EXPECT_EQ(requests->incoming().size(), 4);  // the row goes at once, before the service answers
    EXPECT_EQ(acceptCalls(), callsBefore);
    ASSERT_TRUE(probe.waitFor([&] { return acceptCalls() == 1; }));
    ASSERT_TRUE(probe.waitFor([&] { return chips->chips().front()->chip().label == "4 friend requests"; }));

    ASSERT_TRUE(probe.waitFor([&] { return rowsShown() == 2; }));  // a new panel for the new chip starts folded
    // Four requests with two rows shown leave 4 - 2 = 2.
    EXPECT_TRUE(probe.find("2 more", QAccessible::Button));
}

TEST_F(FriendRequestsBarTest, ARefreshThatFindsTheSameRequestsKeepsTheButtonBeingPressed) {
    asks("sam");
    showChips();
    ScreenProbe probe(chips.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("sam wants to be your friend. Show to accept or decline") != nullptr; }));
    probe.click("sam wants to be your friend. Show to accept or decline");
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Accept", QAccessible::Button) != nullptr; }));
    // A screen reader's press lands a moment after it found the button; refreshes come between.
    QPointer<QPushButton> accept = qobject_cast<QPushButton*>(probe.widget("Accept", QAccessible::Button));
    // loading() is also false before the refresh begins, so the wait asks for a new read in the
    // service's log as well. Without that part it could end before anything had been refreshed.
    const auto reads = [&] { return service.requestsTo("GET", "/api/friendrequests").size(); };
    const auto readsBefore = reads();
    requests->pushed(QStringLiteral("message"), {});
    ASSERT_TRUE(waitUntil([&] { return reads() > readsBefore && !requests->loading(); }));
    // A widget given to deleteLater lives until this event is handled. Sending it now makes a
    // replaced panel really go, so the pointer check below cannot pass on a leftover.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(accept) << "the panel was built again for the same request";
    accept->click();
    ASSERT_TRUE(probe.waitFor([&] { return acceptCalls() == 1; }));

    // A refresh that finds something new still shows it.
    asks("tom");
    requests->pushed(QStringLiteral("message"), {});
    // Sam's request has been accepted, so the chip list can be empty for a while, and front() on
    // an empty list is undefined. The label is the same as it was for Sam, which is why the next
    // check looks for Tom's name.
    ASSERT_TRUE(probe.waitFor([&] { return !chips->chips().empty() && chips->chips().front()->chip().label == "1 friend request"; }));
    EXPECT_TRUE(probe.waitFor([&] { return probe.find("tom wants to be your friend. Show to accept or decline") != nullptr; }));
}

// Uses the bar by itself, without a chip around it, so the test starts the requests itself. It
// checks that adding a row leaves the existing rows' widgets alone.
TEST_F(FriendRequestsBarTest, AFocusedButtonStaysWhenAnotherRequestArrives) {
    asks("ann");
    requests->start();
    FriendRequestsBar bar(*requests);
    bar.resize(420, 300);
    bar.show();
    ScreenProbe probe(&bar);
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Decline", QAccessible::Button) != nullptr; }));
    QPointer<QWidget> decline = probe.widget("Decline", QAccessible::Button);
    decline->setFocus();

    asks("ben");
    requests->pushed(QStringLiteral("message"), {});
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("ben wants to be your friend"); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(decline);
    // A rebuilt row would look the same but lose the keyboard focus, so both the widget's life and
    // its focus are checked.
    EXPECT_TRUE(decline->hasFocus());
    EXPECT_TRUE(probe.shows("ann wants to be your friend"));
}

}  // namespace
}  // namespace velto
