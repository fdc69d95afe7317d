// The friend recovery page against the test service with a recorder put in: the checks before
// a send, following the reset on the 5 s clock up to the sign-in with the new password, a
// stopped reset, a refused send, and a page left while its send is in flight.
#include "account/src/ui/friend_recovery_page.h"
#include "account_pages_test_support.h"
#include "account_test_support.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/hooks.h"
#include "wait_for_calls.h"

#include <QTextEdit>

namespace velto {
namespace {

using namespace testing_support;

// Adds to the account page fixture a member with two trusted friends and a recorder that answers
// at once. Tests play the friends' part by editing the reset in the service's store and then
// moving the virtual clock to the next status read.
class FriendRecoveryPageTest : public AccountPageTest {
    // The hooks are static. This member saves them before SetUp puts the recorder in and restores
    // them when the fixture is destroyed, so no test leaks its hooks into another.
    ScopedRestore<FriendRecoveryPage::Hooks> friendRecoveryPageHooks{FriendRecoveryPage::hooks};
protected:
    void SetUp() override {
        // Must run first: it starts the service and creates the account that everything below
        // uses.
        AccountPageTest::SetUp();
        recovery = std::make_unique<FriendRecovery>(
            *account, std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10)));
        owner = addMember("kim", {"old-password"});
        const qint64 robin = addMember("robin", {"pw-robin"}).userId;
        const qint64 sam = addMember("sam", {"pw-sam"}).userId;
        // Written straight into the store under the owner's user id. Both friends are required,
        // which is where the "0 of 2" on the page comes from.
        service.store("locate_setup") =
            Json{{std::to_string(owner.userId), {{"helpers", {robin, sam}}, {"required", 2}, {"waitMinutes", 10}}}};
        FriendRecoveryPage::hooks.recoveryVideoRecorder = [this](QWidget*) -> QCoro::Task<std::optional<RecoveryVideo>> {
            // Lets the form test see whether a video has already been made.
            ++recordings;
            co_return RecoveryVideo{"VIDEO", "video/mp4"};
        };
    }
    void TearDown() override {
        // The navigator and its pages go here, while the recovery object the pages were built with
        // still exists.
        AccountPageTest::TearDown();
    }

    FriendRecoveryPage* openPage(const QString& number, const QString& handle) {
        return push<FriendRecoveryPage>([this, number, handle](QWidget* parent) {
            return new FriendRecoveryPage(*account, *recovery, number, handle, parent);
        });
    }
    void setPasswords(const QString& password, const QString& repeat) {
        // Fields are found by their label, so a changed label in the page has to be changed here
        // too; a label that matches nothing is passed over silently.
        for (TextField* field : nav->current()->widget()->findChildren<TextField*>()) {
            if (field->labelText() == "New password") field->controller()->setText(password);
            if (field->labelText() == "The new password again") field->controller()->setText(repeat);
        }
    }
    int statusReads() const {
        int reads = 0;
        // Matched by the ending because the path carries the reset's id, as in
        // /api/recovery/zavevid/1/status. Reads answered with an error count as well.
        for (const LoggedRequest& request : service.requests()) reads += request.path.endsWith("/status") ? 1 : 0;
        return reads;
    }
    // A reference into the store, so assigning to it changes what the next status read answers.
    // The first reset on a fresh service has the id 1.
    Json& reset() { return service.store("friend_recovery")["resets"]["1"]; }
    // Sends the ask with a recorded video and a good password; waits for the first status.
    void sendAsk(FriendRecoveryPage* page, ScreenProbe& p) {
        p.click("Record my video", QAccessible::Button);
        ASSERT_TRUE(p.waitFor([&] { return p.shows("Recorded"); }));
        setPasswords("brand-new-pw", "brand-new-pw");
        p.click("Ask my trusted friends", QAccessible::Button);
        // Real time only, so the follow timer's 5 s are the test's to spend.
        ASSERT_TRUE(waitUntil([&] { return page->status().has_value(); }));
    }

    std::unique_ptr<FriendRecovery> recovery;
    Member owner;
    int recordings = 0;
};

TEST_F(FriendRecoveryPageTest, TheFormIsCheckedInOrderBeforeAnythingIsSent) {
    // Opened without a login number, so that the very first check has something to refuse.
    openPage("", owner.handle);
    ScreenProbe p = probe();
    p.click("Ask my trusted friends", QAccessible::Button);
    EXPECT_TRUE(p.waitFor([&] { return p.shows(friendRecoveryTexts::bothGoHere); })) << "the login comes before the video";
    p.type("Login number", owner.number);
    struct Case {
        bool record;
        QString password;
        QString repeat;
        QString says;
    };
    // The order matters, since a recorded video stays: the case without one must come first.
    // "short" equals its repeat, so only the length can be refused, and the last pair is long
    // enough and differs in one letter.
    const Case checks[] = {
        {false, "brand-new-pw", "brand-new-pw", friendRecoveryTexts::noVideo},
        {true, "short", "short", friendRecoveryTexts::tooShort},  // length before the match
        {true, "brand-new-pw", "brand-new-pX", friendRecoveryTexts::notSame},
    };
    for (const Case& c : checks) {
        // Records once; the third case goes on with the second one's video.
        if (c.record && recordings == 0) {
            p.click("Record my video", QAccessible::Button);
            ASSERT_TRUE(p.waitFor([&] { return p.shows("Recorded"); }));
            EXPECT_TRUE(p.find("Record again", QAccessible::Button));
        }
        setPasswords(c.password, c.repeat);
        p.click("Ask my trusted friends", QAccessible::Button);
        EXPECT_TRUE(p.waitFor([&] { return p.shows(c.says); })) << c.says.toStdString();
    }
    // Checked after all four refusals: none of them reached the service.
    EXPECT_TRUE(service.requestsTo("POST", "/api/recovery/zavevid").isEmpty());
}

TEST_F(FriendRecoveryPageTest, TheResetIsFollowedEveryFiveSecondsUntilDoneThenSignsInAndTheAfterHookRunsLater) {
    int afterRuns = 0;
    FriendRecoveryPage::hooks.afterFriendRecovery = [&](Navigator&) { ++afterRuns; };
    // The outer optional tells whether open has returned, the inner one is the value it returned.
    std::optional<std::optional<bool>> opened;
    auto opening = [&]() -> QCoro::Task<> {
        opened = co_await FriendRecoveryPage::open(nav.get(), owner.number, owner.handle, *account, *recovery);
    };
    // Runs until open first suspends. The coroutine works through this lambda's captures, so the
    // lambda has to live until open has returned.
    opening();
    QCoreApplication::processEvents();
    auto* page = qobject_cast<FriendRecoveryPage*>(nav->current()->widget());
    ASSERT_NE(page, nullptr);
    ScreenProbe p = probe();
    sendAsk(page, p);
    EXPECT_TRUE(p.waitFor([&] { return p.shows("Waiting for your friends"); }));
    EXPECT_TRUE(p.waitFor([&] { return p.texts().join(" ").contains("All 2 of your trusted friends were asked; 0 of 2"); }));
    EXPECT_EQ(statusReads(), 1) << "read at once";

    // Four seconds bring no read and the fifth does, which pins the period from both sides.
    time.advance(std::chrono::seconds(4));
    EXPECT_EQ(statusReads(), 1);
    time.advance(std::chrono::seconds(1));
    ASSERT_TRUE(p.waitFor([&] { return statusReads() == 2; }));

    // Both friends have approved, but the waiting time ends 600 s ahead, so the page must report
    // the confirmation and not sign in yet.
    reset()["approved"] = 2;
    reset()["status"] = "waiting";
    reset()["waitEndsAt"] = QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODateWithMs).toStdString();
    time.advance(FriendRecoveryPage::kFollowEvery);
    ASSERT_TRUE(p.waitFor([&] { return p.shows("Your friends confirmed it is you"); }));

    // An end in the past lets the next status read finish the reset. The 8 s allowed below leave
    // room for one whole 5 s period before that read.
    reset()["waitEndsAt"] = "2020-01-01T00:00:00.000Z";
    // In 10 ms steps: the page closes within one step of the sign-in.
    ASSERT_TRUE(p.waitFor([&] { return account->signedIn() && nav->depth() == 1; }, std::chrono::seconds(8)));
    // The reset replaced old-password in the service's own book, so the sign-in wasn't merely a
    // local state.
    EXPECT_EQ(book(owner).passwords.first().password, "brand-new-pw");
    EXPECT_FALSE(opened.has_value()) << "open still waits out the after-hook";
    // The wait began at most one 10 ms step ago, so stopping 20 ms short stays before its end. The
    // 30 ms that follow carry the clock past it.
    time.advance(FriendRecoveryPage::kAfterRecoveryWait - std::chrono::milliseconds(20));
    EXPECT_EQ(afterRuns, 0);
    time.advance(std::chrono::milliseconds(30));
    ASSERT_TRUE(p.waitFor([&] { return opened.has_value(); }));
    EXPECT_EQ(afterRuns, 1);
    EXPECT_EQ(*opened, std::optional<bool>(true));
    const int reads = statusReads();
    // Two more periods without a read show that following ended with the sign-in.
    time.advance(FriendRecoveryPage::kFollowEvery * 2);
    EXPECT_EQ(statusReads(), reads);
}

TEST_F(FriendRecoveryPageTest, AfterADeclineNoMoreStatusIsReadAndBackToLogInClosesWithFalse) {
    FriendRecoveryPage* page = openPage(owner.number, owner.handle);
    ScreenProbe p = probe();
    sendAsk(page, p);
    // Takes effect at the next read; the page learns of the decline only by asking.
    reset()["status"] = "declined";
    time.advance(FriendRecoveryPage::kFollowEvery);
    ASSERT_TRUE(p.waitFor([&] { return p.shows("Stopped"); }));
    EXPECT_FALSE(page->following());
    const int reads = statusReads();
    // Had the timer survived, three periods would have brought further reads.
    time.advance(FriendRecoveryPage::kFollowEvery * 3);
    EXPECT_EQ(statusReads(), reads);
    p.click("Back to log in", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return *closed; }));
    // An explicit false, which differs from the empty value of a page that was simply popped.
    EXPECT_EQ(*closedWith, QVariant(false));
    EXPECT_FALSE(account->signedIn());
}

TEST_F(FriendRecoveryPageTest, ARefusedSendKeepsTheFormAndAFailedStatusReadIsTriedAgain) {
    FriendRecoveryPage* page = openPage(owner.number, owner.handle);
    ScreenProbe p = probe();
    // Limited to one answer, so the second click below gets through to the real route. The detail
    // text is what the page must show.
    service.injectFault("POST", "/api/recovery/zavevid",
                        ServiceFault::answer(409, Json{{"detail", "You need 2 trusted friends."}}).times(1));
    p.click("Record my video", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return p.shows("Recorded"); }));
    setPasswords("brand-new-pw", "brand-new-pw");
    p.click("Ask my trusted friends", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return p.shows("You need 2 trusted friends."); }));
    // Nothing counts as sent after a refusal, so the form stays and the same button can be used
    // again.
    EXPECT_FALSE(page->sent().has_value());
    EXPECT_TRUE(p.shows("Recorded")) << "the video is kept for the next try";

    // Hits the read that follows the send at once. The id is 1 because the refused send created no
    // reset.
    service.injectFault("POST", "/api/recovery/zavevid/1/status", ServiceFault::answer(500).times(1));
    p.click("Ask my trusted friends", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return statusReads() == 1 && page->sent().has_value(); }));
    // The send succeeded but its first read failed: no status is known yet, and the page must keep
    // following instead of giving up.
    EXPECT_FALSE(page->status().has_value());
    EXPECT_TRUE(page->following());
    // The next regular period is the retry, and the fault is used up by then.
    time.advance(FriendRecoveryPage::kFollowEvery);
    ASSERT_TRUE(p.waitFor([&] { return page->status().has_value(); }));
    EXPECT_EQ(page->status()->status, "pending");
}

TEST_F(FriendRecoveryPageTest, ALoginRefusedAfterTheResetSaysThePasswordIsSet) {
    FriendRecoveryPage* page = openPage(owner.number, owner.handle);
    ScreenProbe p = probe();
    sendAsk(page, p);
    reset()["status"] = "waiting";
    reset()["waitEndsAt"] = "2020-01-01T00:00:00.000Z";
    // In place before the clock moves, because the sign-in follows directly from the read that
    // finds the reset done.
    service.injectFault("POST", "/api/device/signin", ServiceFault::answer(422, Json{{"detail", "Too many devices."}}));
    time.advance(FriendRecoveryPage::kFollowEvery);
    ASSERT_TRUE(p.waitFor([&] { return page->error().has_value(); }));
    // The service's reason comes first, then the fixed text, so the member learns that the new
    // password holds although the login failed.
    EXPECT_EQ(*page->error(), "Too many devices." + friendRecoveryTexts::passwordIsSet);
    EXPECT_TRUE(p.shows("Logging you in…"));
    // The page stays open on its last step, where the error can be read.
    EXPECT_FALSE(*closed);
}

TEST_F(FriendRecoveryPageTest, WithoutARecorderThePageSaysThisDeviceCannotRecord) {
    // Takes out the recorder the fixture put in; the guard restores it when this test's scope
    // ends.
    ScopedRestore withoutRecorder(FriendRecoveryPage::hooks, [](auto& hooks) { hooks.recoveryVideoRecorder = nullptr; });
    openPage(owner.number, owner.handle);
    ScreenProbe p = probe();
    p.click("Record my video", QAccessible::Button);
    EXPECT_TRUE(p.waitFor([&] { return p.shows(friendRecoveryTexts::cannotRecord); }));
    EXPECT_FALSE(p.shows("Recorded"));
}

TEST_F(FriendRecoveryPageTest, APageLeftWhileItsSendIsInFlightLeavesNoTimer) {
    FriendRecoveryPage* page = openPage(owner.number, owner.handle);
    ScreenProbe p = probe();
    p.click("Record my video", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return p.shows("Recorded"); }));
    setPasswords("brand-new-pw", "brand-new-pw");
    p.click("Ask my trusted friends", QAccessible::Button);
    // Turns null when the page is deleted, which makes the deletion something the test can wait
    // for.
    QPointer<FriendRecoveryPage> watched(page);
    // Popped without waiting for the answer, so the send outlives its page.
    nav->pop();
    ASSERT_TRUE(p.waitFor([&] { return !watched; }));
    // Makes sure the send really reached the service; otherwise finding no status reads at the end
    // would prove nothing.
    ASSERT_TRUE(p.waitFor([&] { return !service.requestsTo("POST", "/api/recovery/zavevid").isEmpty(); }));
    // The answer still comes; once it has been read, no follow may start from it, however long
    // the clock runs.
    velto::testing::waitForCalls();
    velto::testing::advanceOverCalls(time, FriendRecoveryPage::kFollowEvery * 3);
    EXPECT_EQ(statusReads(), 0);
}

}  // namespace
}  // namespace velto
