// The add-friend page against the test service, as a member uses it: what the field lets
// through, codes held in front of the camera, the own code, a PIN nobody has, and a request
// that names its member and opens their chat.
#include "camera/fake/fake_cameras.h"
#include "friends_fixture.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/bars/notification_bar.h"
#include "words/src/public_pin_text.h"
#include "zavevid/src/ui/add_friend_page.h"
#include "zavevid/src/ui/public_pin_input.h"

namespace velto {
namespace {

using testing_support::finish;

// Checks how typed text becomes a pin, then drives the add-friend page inside a Navigator against
// the in-process service. Codes go in through found(), typed pins through the field with the
// button or Return. The tests then wait on the probe for the outcome: the banner's last logged
// text, the user id handed to the chat callback, or the number of POSTs the service logged. The
// clock is virtual, so the eight seconds during which a repeated code is ignored are passed by
// advancing it.
TEST(PublicPinInput, ReadsTAndTheDigitsAlone) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"10-01", "T1001"}, {"t 42", "T42"}, {"abc", ""}, {"", ""}, {" 7 ", "T7"}};
    // "10-01" loses its dash and gains the T: "T1001". "abc" has no digit and gives an empty text,
    // not a lone "T".
    for (const auto& [typed, pin] : cases) EXPECT_EQ(PublicPinInput::pin(typed), pin) << typed.toStdString();
}

class AddFriendPageTest : public testing_support::FriendsTest {
protected:
    void SetUp() override {
        FriendsTest::SetUp();
        friends = makeList();
        // With no camera devices listed, codes reach the page through the tests' own calls of
        // found().
        cameras.devices.clear();
        nav.resize(480, 900);
        nav.show();
        // A plain first page lies below, so the add-friend page can close and popUntilFirst() has
        // a page to stop at.
        nav.open(PageRoute::of([] { return new QWidget; }));
        AddFriendActions actions;
        actions.onFriend = [this](QWidget*, qint64 userId) { openedChatWith = userId; };
        // The QPointer turns null once the page is deleted; the tests tell a closed page from an
        // open one by it.
        nav.open(PageRoute::of([this, actions] { return page = new AddFriendPage(*pins, *friends, actions); }));
    }
    void TearDown() override {
        // The page refers to *friends and *pins, so it is popped and deferred work is run before
        // friends and then the base's pins are destroyed.
        nav.popUntilFirst();
        Deferred::drain();
        friends.reset();
        FriendsTest::TearDown();
    }
    int requestsSent() const {
        int count = 0;
        for (const LoggedRequest& logged : service.requests()) {
            // The comparison adds 0 or 1. The method is checked too, so that reads of the same
            // path do not count.
            count += logged.method == "POST" && logged.path == "/api/friendrequests";
        }
        return count;
    }
    QString invite(const QString& pin) const { return service.baseUrl() + "/add/" + pin; }

    VirtualTime time;
    testing_support::FakeCameras cameras;
    Navigator nav;
    std::unique_ptr<VeltoZavevid> friends;
    QPointer<AddFriendPage> page;
    qint64 openedChatWith = 0;
};

TEST_F(AddFriendPageTest, TheSameCodeSeenAgainWithinEightSecondsSendsOneRequest) {
    ScreenProbe probe(&nav);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(*pins->first()); }));
    EXPECT_TRUE(probe.shows("Scan their QR code"));

    // Not a pin: links with more parts or another first part, and plain words.
    for (const QString& text : {invite(samPin()) + "/more", service.baseUrl() + "/join/" + samPin(), QString("hello")}) {
        // busy() is asked right after found(), without a wait: a text that is no invite starts
        // nothing at all.
        page->found(text);
        EXPECT_FALSE(page->busy()) << text.toStdString();
    }
    // Sam's code scanned: a request goes, the page closes and his chat opens.
    const QString sam = invite(samPin());
    page->found(sam);
    page->found(sam);  // busy: ignored
    ASSERT_TRUE(probe.waitFor([&] { return openedChatWith == samId; }));
    EXPECT_EQ(requestsSent(), 1);
    EXPECT_TRUE(NotificationBar::lastLoggedText().startsWith("Friend request sent."));
    EXPECT_TRUE(page.isNull());
}

TEST_F(AddFriendPageTest, ScanningTheOwnCodeSaysSoAndARepeatIsHandledOnlyAfterEightSeconds) {
    ScreenProbe probe(&nav);
    const QString own = invite(*pins->first());
    page->found(own);
    ASSERT_TRUE(probe.waitFor([&] { return !page->busy(); }));
    EXPECT_EQ(NotificationBar::lastLoggedText(), *pins->first() + " is your own public pin.");
    // Both scans log the same words, so the text is emptied first; otherwise the last check would
    // pass on the first scan's message.
    NotificationBar::log(QString());
    page->found(own);
    // The clock has not been advanced since the first scan, so this repeat falls inside the
    // window.
    EXPECT_FALSE(page->busy());
    // Exactly eight seconds are enough: the repeat is handled at the limit itself, not just beyond
    // it.
    time.advance(std::chrono::seconds(8));
    page->found(own);
    ASSERT_TRUE(probe.waitFor([&] { return !page->busy(); }));
    EXPECT_EQ(NotificationBar::lastLoggedText(), *pins->first() + " is your own public pin.");
    EXPECT_EQ(requestsSent(), 0);
}

TEST_F(AddFriendPageTest, TypingAPinNobodyHasKeepsThePageOpenAndTypingSamsOpensHisChat) {
    ScreenProbe probe(&nav);
    probe.type("Their public pin", "abc");
    probe.click("Send Friend Request", QAccessible::Button);
    EXPECT_EQ(requestsSent(), 0);

    probe.type("Their public pin", "99-99-99");
    // The field drops the dashes while typing, and the T is added later: "99-99-99" stands as
    // "999999" and is looked up as "T999999".
    EXPECT_EQ(page->pinField()->controller()->text(), "999999");
    probe.click("Send Friend Request", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return NotificationBar::lastLoggedText() == "Nobody has T999999."; }));
    EXPECT_FALSE(page.isNull());
    ASSERT_TRUE(probe.waitFor([&] { return page->pinField()->controller()->text().isEmpty(); }));

    // samPin() starts with the T, which mid(1) cuts off to leave the digits a member would type.
    probe.type("Their public pin", samPin().mid(1));
    probe.press(Qt::Key_Return);
    ASSERT_TRUE(probe.waitFor([&] { return openedChatWith == samId; }));
    // The count covers the whole test, so neither "abc" nor the unknown pin sent a friend request.
    EXPECT_EQ(requestsSent(), 1);
}

}  // namespace
}  // namespace velto
