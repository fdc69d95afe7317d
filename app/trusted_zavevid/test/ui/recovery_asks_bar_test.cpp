// The recovery asks over every page, against the test service: Robin (this device) is a trusted
// friend of Sam and of Kim, and has trusted friends of his own. Owner cards come first, asks
// only from friends, the answers and the cancel, and the reads on the 60 s clock.
#include "app/zavevid/test/friends_fixture.h"
#include "routes/account_book.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "trusted_zavevid/src/ui/recovery_asks_bar.h"
#include "ui/src/bars/notification_bar.h"
#include "wait_for_calls.h"

#include <QLabel>
#include <QPointer>

namespace velto {
namespace {

using testing_support::finish;

// Two recovery objects work on the same service: one feeds the bar, the other starts the resets.
// The bar's object therefore learns of a new reset only by reading the service.
class RecoveryAsksTest : public testing_support::FriendsTest {
protected:
    void SetUp() override {
        FriendsTest::SetUp();
        friends = makeList();
        recovery = std::make_unique<FriendRecovery>(*account, newClient());
        asking = std::make_unique<FriendRecovery>(*account, newClient());
        AccountBook& book = *AccountBook::of(service);
        BookAccount& kim = book.create();
        kim.handle = "kim";
        kimId = kim.userId;
        kimNumber = kim.loginNumber;
        samNumber = book.byId(samId)->loginNumber;
        robinNumber = book.byId(robinId)->loginNumber;
        Json setups = Json::object();
        // Sam is helped by Robin and Kim, and Kim by Robin and Sam; each setup asks for 2
        // confirmations.
        for (qint64 owner : {samId, kimId}) setups[std::to_string(owner)] = Json{{"helpers", {robinId, owner == samId ? kimId : samId}}, {"required", 2}};
        setups[std::to_string(robinId)] = Json{{"helpers", {samId, kimId}}, {"required", 2}};
        service.store("locate_setup") = setups;
        becomeFriends();  // Robin and Sam; Kim is no friend of Robin's
        // Read after the friendship is made, or the list would not have Sam in it and his asks
        // would be held back.
        finish(friends->refresh(true));
        nav.resize(480, 900);
        nav.show();
        // An empty page that showBar() later uses as the parent of its shell.
        nav.open(PageRoute::of([this] { return page = new QWidget; }));
    }
    // The pages and the shell go first, because the shells were given a reference to the recovery
    // object. Work put off by their deletion is drained while that object still exists. In a test
    // that never called showBar() the shell is null, and deleting it does nothing.
    void TearDown() override {
        nav.popUntilFirst();
        delete shell;
        Deferred::drain();
        recovery.reset();
        asking.reset();
        friends.reset();
        FriendsTest::TearDown();
    }

    void startReset(const QString& handle, const QString& number) {
        auto sent = finish(asking->send(RecoveryRequest{{}, handle, number, "brand-new-pw", {"VIDEO", "video/mp4"}}));
        ASSERT_TRUE(sent->value.has_value());
    }
    // The test's friends list, a picture that says whose it is, and the asks to show online.
    struct Sources final : RecoveryAsksSources {
        // Only keeps the reference. It is built while members declared further down do not exist
        // yet, so it must not use them here.
        explicit Sources(RecoveryAsksTest& test) : test(test) {}
        bool isFriend(qint64 userId) override { return test.friends->isFriend(userId); }
        // The friends do not change once a test has begun, so there is nothing to tell.
        void watchFriends(QObject*, std::function<void()>) override {}
        QWidget* picture(qint64, const QString& name, double, QWidget* parent) override {
            return new QLabel(name + " picture", parent);
        }
        QCoro::Task<bool> appearOnlineFirst(const QWidget*, qint64 userId, QString action, QString) override {
            // Noted before the answer is given, so a test can see that the question was put even
            // when it is refused.
            test.onlineAsks.append(QString::number(userId) + " " + action);
            co_return test.mayShowOnline;
        }
        RecoveryAsksTest& test;
    } testSources{*this};
    RecoveryAsksSources& sources() { return testSources; }
    RecoveryAsks* showBar() {
        // Connected before the shell is made, so that the first read cannot be missed. Waiting for
        // it means that resets started earlier are already on the bar when this returns.
        QObject::connect(recovery.get(), &FriendRecovery::changed, [this] { ++reads; });
        shell = new RecoveryAsksShell(new QLabel("The page"), *recovery, sources(), page);
        shell->resize(480, 900);
        shell->show();
        EXPECT_TRUE(testing_support::waitUntil([&] { return reads > 0; }));
        return shell->bar();
    }
    // The cards' titles from top to bottom.
    QStringList titles() const {
        QStringList seen;
        for (const QString& text : probe.texts()) {
            // Cards are recognised by their title wording alone, so a card with any other title
            // would not be counted here.
            if (text.endsWith(" can't log in") || text == "Someone is resetting your password") seen.append(text);
        }
        return seen;
    }
    // Empty when no banner is up, which lets a test wait for one to appear.
    static QString banner() {
        QWidget* shown = NotificationBar::currentWidget();
        QLabel* text = shown ? shown->findChild<QLabel*>("bannerText") : nullptr;
        return text ? text->text() : QString();
    }

    VirtualTime time;
    Navigator nav;
    QWidget* page = nullptr;
    RecoveryAsksShell* shell = nullptr;
    ScreenProbe probe{nullptr};
    std::unique_ptr<VeltoZavevid> friends;
    std::unique_ptr<FriendRecovery> recovery;
    std::unique_ptr<FriendRecovery> asking;
    qint64 kimId = 0;
    QString kimNumber, samNumber, robinNumber;
    QStringList onlineAsks;
    bool mayShowOnline = true;
    int reads = 0;
};

TEST_F(RecoveryAsksTest, WithNothingOpenTheBarTakesNoRoomAndItReadsAgainEveryMinute) {
    RecoveryAsks* bar = showBar();
    EXPECT_FALSE(bar->hasCards());
    EXPECT_EQ(shell->child()->height(), shell->height()) << "the page keeps the whole height";
    // The one read made when the bar appeared.
    EXPECT_EQ(callsTo("GET", "/api/recovery/zavevid/asks"), 1);
    startReset("sam", samNumber);
    // Stops one second short of the interval, where no second read may have happened; the next
    // second brings it.
    time.advance(RecoveryAsks::kReadEvery - std::chrono::seconds(1));
    EXPECT_EQ(callsTo("GET", "/api/recovery/zavevid/asks"), 1);
    time.advance(std::chrono::seconds(1));
    ASSERT_TRUE(testing_support::waitUntil([&] { return bar->hasCards(); }));
    EXPECT_EQ(callsTo("GET", "/api/recovery/zavevid/asks"), 2);

    service.injectFault("GET", "/api/recovery/zavevid/asks", ServiceFault::answer(500));
    time.advance(RecoveryAsks::kReadEvery);
    ASSERT_TRUE(testing_support::waitUntil([&] { return callsTo("GET", "/api/recovery/zavevid/asks") == 3; }));
    // The count goes up when the request arrives, so the failed answer needs time to reach the bar
    // before the card is checked.
    settleEventLoop();
    EXPECT_TRUE(bar->hasCards()) << "a failed read leaves what was shown";
}

// Every page of the app stands in a shell of its own; together they are one bar.
TEST_F(RecoveryAsksTest, StackedPagesReadTheAsksOnceAMinuteAndShowTheSameCardsAfterGoingBack) {
    const QString asks = "/api/recovery/zavevid/asks";
    // The shell is made while the route opens, so the pointer is set by the time it is returned.
    const auto pushPage = [&] {
        RecoveryAsksShell* made = nullptr;
        nav.open(PageRoute::of([&] { return made = new RecoveryAsksShell(new QLabel("A page"), *recovery, sources()); }));
        return made;
    };
    RecoveryAsksShell* first = pushPage();
    ASSERT_TRUE(testing_support::waitUntil([&] { return callsTo("GET", asks) == 1; }));
    // The second and third page open within the first minute and must not add a read of their own.
    pushPage();
    RecoveryAsksShell* third = pushPage();
    settleEventLoop();
    EXPECT_EQ(callsTo("GET", asks), 1) << "a page coming to the front goes on with the minute of the reads";

    startReset("sam", samNumber);
    testing::waitForCalls();
    time.advance(RecoveryAsks::kReadEvery);
    ASSERT_TRUE(testing_support::waitUntil([&] { return third->bar()->hasCards(); }));
    // Three shells stand on the stack, yet the minute brought one read and not three.
    EXPECT_EQ(callsTo("GET", asks), 2);
    testing::waitForCalls();
    time.advance(RecoveryAsks::kReadEvery);
    ASSERT_TRUE(testing_support::waitUntil([&] { return callsTo("GET", asks) == 3; }));

    // Two pops lead from the third page back to the first, which was covered when Sam's ask
    // arrived.
    nav.pop();
    nav.pop();
    ASSERT_EQ(nav.current()->widget(), first);
    EXPECT_TRUE(first->bar()->hasCards()) << "the page below shows the asks as they stand now";
    const QString sam = json::text(AccountBook::of(service)->byId(samId)->profile, "public_nickname", "sam");
    EXPECT_EQ(titles(), QStringList{sam + " can't log in"});
    settleEventLoop();
    // Going back must not read by itself: the cards come from what the last read brought.
    EXPECT_EQ(callsTo("GET", asks), 3);
    testing::waitForCalls();
    // The clock goes on with the first page after the others are gone, giving the fourth read.
    time.advance(RecoveryAsks::kReadEvery);
    ASSERT_TRUE(testing_support::waitUntil([&] { return callsTo("GET", asks) == 4; }));
}

TEST_F(RecoveryAsksTest, TheOwnerCardComesFirstAndAsksFromMembersWhoAreNoFriendsNeverShow) {
    startReset("kim", kimNumber);    // Kim trusts Robin, but is no friend of his
    startReset("sam", samNumber);
    // Started last on purpose of the order check: its card must still come out on top.
    startReset("robin", robinNumber);  // someone resets Robin's own password
    RecoveryAsks* bar = showBar();
    ASSERT_TRUE(bar->hasCards());
    // Both Sam's and Kim's asks were read, but only Sam's gets a title below, so it is the bar
    // that leaves out members who are no friends.
    EXPECT_EQ(recovery->openAsks().size(), 2);
    const QString sam = json::text(AccountBook::of(service)->byId(samId)->profile, "public_nickname", "sam");
    EXPECT_EQ(titles(), (QStringList{"Someone is resetting your password", sam + " can't log in"}));
    // The figures and names come from Robin's own setup: 2 needed, Sam and Kim asked, nobody has
    // answered yet.
    EXPECT_TRUE(probe.shows("With your trusted friends on a new device: 0 of 2 confirmed so far (asked: sam, kim)."));
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows("Watch their video in your chat with them."); }))
        << "the video came, but no player is installed";
    EXPECT_TRUE(probe.shows(sam + " picture"));
}

TEST_F(RecoveryAsksTest, TheFocusedCancelStaysWhileAFriendsAskArrives) {
    startReset("robin", robinNumber);
    showBar();
    ASSERT_TRUE(probe.find("Cancel, this isn't me", QAccessible::Button));
    // Becomes null if the button is deleted, so a card that was rebuilt is noticed even when the
    // new one looks the same.
    QPointer<QWidget> cancel = probe.widget("Cancel, this isn't me", QAccessible::Button);
    cancel->setFocus();

    startReset("sam", samNumber);
    testing::waitForCalls();
    time.advance(RecoveryAsks::kReadEvery);
    const QString sam = json::text(AccountBook::of(service)->byId(samId)->profile, "public_nickname", "sam");
    // Waits for both cards, so the checks below run after the bar has taken in the new ask.
    ASSERT_TRUE(probe.waitFor([&] { return titles().size() == 2; }));
    EXPECT_EQ(titles(), (QStringList{"Someone is resetting your password", sam + " can't log in"}));
    ASSERT_TRUE(cancel) << "the owner card was made again";
    EXPECT_EQ(probe.widget("Cancel, this isn't me", QAccessible::Button), cancel.data());
    // Being the same button is not enough: moving or hiding it during the update could still lose
    // the focus.
    EXPECT_TRUE(cancel->hasFocus());
}

TEST_F(RecoveryAsksTest, CancellingPostsReadsAgainAndTellsTheMember) {
    startReset("robin", robinNumber);
    showBar();
    // Drops the read made by showBar(), so the single GET counted below is the one that follows
    // the cancel.
    service.clearRequests();
    probe.click("Cancel, this isn't me", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return titles().isEmpty(); }));
    // The 1 in the path is the id of the only reset started in this test.
    EXPECT_EQ(service.requestsTo("POST", "/api/recovery/zavevid/1/cancel").size(), 1);
    EXPECT_EQ(callsTo("GET", "/api/recovery/zavevid/asks"), 1);
    EXPECT_EQ(banner(), "Stopped. Your password is unchanged; asking your friends is locked for 24 hours.");
    EXPECT_FALSE(shell->bar()->hasCards());
}

TEST_F(RecoveryAsksTest, AnswersGoOnlyPastTheirQuestionsAndARefusalKeepsTheCard) {
    startReset("sam", samNumber);
    showBar();
    const QString sam = recovery->openAsks().first().name;
    const QString answer = "/api/recovery/zavevid/1/answer";

    // First step: the question about showing online is answered with no, and the confirmation must
    // stop there.
    mayShowOnline = false;
    probe.click("This is " + sam, QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return !onlineAsks.isEmpty(); }));
    EXPECT_EQ(onlineAsks, (QStringList{QString::number(samId) + " confirm it is them"}));
    EXPECT_TRUE(service.requestsTo("POST", answer).isEmpty()) << "not allowed to show online: nothing is sent";

    ScreenProbe everywhere;
    // Second step: the denial asks for a confirmation, and going back from it must send nothing.
    probe.click("This is not " + sam, QAccessible::Button);
    ASSERT_TRUE(everywhere.waitFor([&] { return everywhere.shows("This is not " + sam + "?"); }));
    everywhere.click("Back", QAccessible::Button);
    ASSERT_TRUE(everywhere.waitFor([&] { return !everywhere.shows("This is not " + sam + "?"); }));
    EXPECT_TRUE(service.requestsTo("POST", answer).isEmpty());

    // Third step: the service refuses one answer only, so the click after it goes through.
    service.injectFault("POST", answer, ServiceFault::answer(409, Json{{"error", "This reset is no longer waiting."}}).times(1));
    mayShowOnline = true;
    probe.click("This is " + sam, QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return !banner().isEmpty(); }));
    EXPECT_EQ(banner(), "This reset is no longer waiting.");
    EXPECT_EQ(titles().size(), 1) << "the card stays for another try";

    // The same button on the same card works again after the refusal.
    probe.click("This is " + sam, QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return titles().isEmpty(); }));
    EXPECT_EQ(banner(), "Thank you: you confirmed it is " + sam + ".");
    const auto posts = service.requestsTo("POST", answer);
    // The refused POST is in the list too, so the last one is read.
    EXPECT_EQ(json::parse(posts.last().body).value_or(Json()), (Json{{"approve", true}}));
}

}  // namespace
}  // namespace velto
