// The session alerts with real controllers: what waits on the watched session shows as dialogs
// one at a time in their order, the host's game details as banners, and the person actions.
#include "session_share/src/ui/session_alerts.h"

#include "route_stand_in.h"
#include "session_screen_fixture.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/navigator.h"

namespace velto {
namespace {

using namespace testing_support;

class SessionAlertsTest : public SessionScreenTest {
protected:
    // One shared object serves the tests, so a test first points it at the controller it is about
    // with watch().
    SessionAlerts& alerts = SessionAlerts::instance();
    RouteRegistry::Scope routes;
};

TEST_F(SessionAlertsTest, PokesThenTheUnreadNoticeShowOneAfterAnother) {
    SessionController& ana = join("Ana");
    // Everything is sent before watch(), so the dialogs must come from what already waits on the
    // controller and not just from new arrivals.
    poke(ana, "first", "Hosty");
    poke(ana, "second", "Hosty");
    poke(host(), "are you there", "Ana");
    // Ana hasn't read "are you there", so "hello?" is queued at her end and the host gets the
    // notice that it is not read yet.
    poke(host(), "hello?", "Ana");
    ASSERT_TRUE(host().pokes().queuedNotice());

    alerts.watch(&host());
    ASSERT_TRUE(showsSoon("first"));
    // Counts what is still behind the open dialog: "second" alone, not the unread notice.
    EXPECT_TRUE(probe.shows("One more message is waiting."));
    EXPECT_FALSE(probe.shows("Not read yet"));
    press("Close");
    ASSERT_TRUE(showsSoon("second"));
    EXPECT_FALSE(probe.shows("Not read yet"));
    press("Close");
    ASSERT_TRUE(showsSoon("Not read yet"));
    EXPECT_FALSE(host().pokes().message());
    // Escape closes the notice without taking the poke back, so the host's notice goes while
    // "hello?" stays in Ana's queue.
    probe.press(Qt::Key_Escape);
    session.settle();
    ASSERT_TRUE(goneSoon("Not read yet"));
    EXPECT_FALSE(host().pokes().queuedNotice());
    EXPECT_EQ(ana.pokes().messageQueue().size(), 1);  // left queued
}

TEST_F(SessionAlertsTest, APokeAFriendRequestAndTheUnreadNoticeShowInThatOrder) {
    SessionController& ana = join("Ana");
    SessionController& bo = join("Bo");
    poke(host(), "are you there", "Ana");
    poke(host(), "hello?", "Ana");
    ASSERT_TRUE(bo.friendships().sendFriendRequest("Bo from the pub", std::nullopt, seatOf(bo, "Hosty")));
    // Sent last but shown first: the dialogs are ordered by kind (poke, friend request, unread
    // notice), not by arrival.
    poke(ana, "first", "Hosty");
    // All three must be waiting before watch(). If one came later, the order seen below could be
    // down to timing.
    ASSERT_TRUE(host().pokes().message() && host().friendships().friendRequest() && host().pokes().queuedNotice());

    alerts.watch(&host());
    ASSERT_TRUE(showsSoon("first"));
    EXPECT_FALSE(probe.shows("Bo asks to be your Velto One friend"));
    press("Close");
    ASSERT_TRUE(showsSoon("Bo asks to be your Velto One friend"));
    EXPECT_TRUE(probe.shows("Bo from the pub"));
    EXPECT_FALSE(probe.shows("Not read yet"));
    // Answers the request, which clears it at the host and leaves a reply waiting on Bo's
    // controller until that one is watched.
    press("No thanks");
    ASSERT_TRUE(showsSoon("Not read yet"));
    EXPECT_FALSE(host().friendships().friendRequest());
    press("Leave it");
    EXPECT_TRUE(goneSoon("Not read yet"));

    // Bo hears the answer as a banner once his own session is watched.
    alerts.watch(&bo);
    EXPECT_TRUE(bannerSoon("Hosty said no thanks."));
    // Showing the banner uses the reply up, so it isn't announced again at the next change.
    EXPECT_FALSE(bo.friendships().friendReply());
}

// A written request answered yes: the one who said yes and the one who asked each hear that
// they are friends now, with "Chat" only towards a member whose chat can open here.
TEST_F(SessionAlertsTest, AYesMakesFriendsOnBothSidesWithTheReasonWhereTheFriendshipStaysHere) {
    SessionController& ana = join("Ana");
    SessionController& bo = join("Bo");
    // Notes the user ids that the chat route is opened with, which the last line compares.
    RouteStandIn chats(appRoutes::chat);

    // Ana's app is not logged in: the friendship stays on her device, and the banner says so.
    ASSERT_TRUE(host().friendships().sendFriendRequest("Hi Ana", std::nullopt, seatOf(host(), "Ana")));
    // Lets the request reach Ana before her controller is watched.
    session.settle();
    alerts.watch(&ana);
    press("Yes, be friends");
    const QString kept = QStringLiteral("Hosty is now your Velto One friend. This device isn't logged in, so the "
                                        "friendship is kept on this device only until you log in.");
    ASSERT_TRUE(bannerSoon(kept));
    EXPECT_FALSE(ana.friendships().friendRequest());
    // Cleared so that the banners expected next are not confused with this one.
    NotificationBar::hide(kept);

    // Hosty asked Ana and hears her yes; Ana has no account to chat with.
    alerts.watch(&host());
    ASSERT_TRUE(bannerSoon("Ana is now your Velto One friend."));
    EXPECT_FALSE(host().friendships().friendReply());
    NotificationBar::hide("Ana is now your Velto One friend.");

    // Bo asks Hosty, who says yes: both have accounts, and Bo's banner opens Hosty's chat.
    ASSERT_TRUE(bo.friendships().sendFriendRequest("Bo here", std::nullopt, seatOf(bo, "Hosty")));
    session.settle();
    // The alerts still watch the host from the step above, so this is Hosty answering Bo's
    // request.
    press("Yes, be friends");
    ASSERT_TRUE(bannerSoon("Bo is now your Velto One friend."));
    NotificationBar::hide("Bo is now your Velto One friend.");
    alerts.watch(&bo);
    ASSERT_TRUE(bannerSoon("Hosty is now your Velto One friend."));
    press("Chat");
    // Exactly one chat was opened, the one with Hosty, whose user id is 7 here.
    EXPECT_EQ(chats.userIds(), QList<qint64>{7});
}

TEST_F(SessionAlertsTest, AnAcceptedReplyFromASeatNeverAskedShowsNothing) {
    // A guest driven by hand can send any message, also one that a real controller would not send
    // at this point.
    HandGuest& eve = session.handGuest("Eve", "eve-device", false, 5);
    alerts.watch(&host());
    // The name, device and the 5 agree with Eve's seat. What is missing is a request from the
    // host, so that alone must be enough to ignore the yes.
    eve.link->send(WireMessage::friendReply(true, QString(), Seating::hubSeat, QStringLiteral("Eve"),
                                            QStringLiteral("+15550000000"), QStringLiteral("device:eve-device"), 5));
    // The checks below expect nothing to happen, so the message must have arrived first; without
    // this they would pass too early.
    session.settle();
    EXPECT_FALSE(host().friendships().friendReply());
    EXPECT_FALSE(NotificationBar::showing("Eve is now your Velto One friend."));
}

TEST_F(SessionAlertsTest, TakingTheQueuedPokeBackRemovesItAtTheOtherEnd) {
    SessionController& ana = join("Ana");
    poke(host(), "are you there", "Ana");
    poke(host(), "hello?", "Ana");
    alerts.watch(&host());
    // "hello?" is withdrawn from Ana's queue as well as from the host's notice. The first poke was
    // already delivered to her and is not part of that queue.
    press("Take it back");
    ASSERT_TRUE(goneSoon("Not read yet"));
    EXPECT_TRUE(ana.pokes().messageQueue().isEmpty());
}

TEST_F(SessionAlertsTest, WithoutAContextAPokeWaitsForTheNextChange) {
    SessionController& ana = join("Ana");
    // Without a navigator there is nowhere to open a dialog. The poke has to stay waiting and not
    // be used up unseen.
    Navigator::setRoot(nullptr);
    poke(ana, "early", "Hosty");
    alerts.watch(&host());
    session.settle();
    EXPECT_FALSE(probe.shows("early"));
    Navigator::setRoot(window.nav);
    // This second poke is the change that makes the alerts look again. "early" still comes first,
    // with "later" counted as the one message waiting.
    poke(ana, "later", "Hosty");
    ASSERT_TRUE(showsSoon("early"));
    EXPECT_TRUE(probe.shows("One more message is waiting."));
}

TEST_F(SessionAlertsTest, AnotherControllerIsNotHeldUpByTheOldOnesDialog) {
    SessionController& ana = join("Ana");
    poke(ana, "from Ana", "Hosty");
    alerts.watch(&host());
    ASSERT_TRUE(showsSoon("from Ana"));
    poke(host(), "from the host", "Ana");
    // The host's dialog is still open here. Waiting for it to close would hold up Ana's poke, so
    // the order of dialogs is kept separately for each watched controller.
    alerts.watch(&ana);
    ASSERT_TRUE(showsSoon("from the host"));
    EXPECT_TRUE(probe.shows("Poke from Hosty"));
}

TEST_F(SessionAlertsTest, TheHostHearsAPassAsOneBanner) {
    SessionController& ana = join("Ana");
    const QString digest = host().contacts().result()->mutual.value(0).digests.value(0);
    alerts.watch(&host());
    // Watching the same controller twice must not connect it twice, or one pass would be announced
    // as two banners.
    alerts.watch(&host());
    host().story().askToTell(digest, seatOf(host(), "Ana"), StoryPrompt::tellStory);
    session.settle();
    ana.story().respondToRequest(false);
    session.settle();
    ASSERT_TRUE(bannerSoon("Ana passed on that one."));
    NotificationBar::hide("Ana passed on that one.");
    poke(ana, "sorry", "Hosty");  // the host's controller changes, its detail stays
    // Once "sorry" shows, the alerts have surely handled the host's change, so the missing banner
    // below means that the old detail was not announced again.
    ASSERT_TRUE(showsSoon("sorry"));
    EXPECT_FALSE(NotificationBar::showing("Ana passed on that one."));
}

TEST_F(SessionAlertsTest, AGameDialogOpensBesideATalkDialog) {
    SessionController& ana = join("Ana");
    const QString digest = host().contacts().result()->mutual.value(0).digests.value(0);
    poke(host(), "story time", "Ana");
    alerts.watch(&ana);
    ASSERT_TRUE(showsSoon("story time"));
    // The poke dialog is still open. Game dialogs don't queue behind pokes and friend requests, so
    // the question must appear at once.
    host().story().askToTell(digest, seatOf(host(), "Ana"), StoryPrompt::howYouMet);
    session.settle();
    ASSERT_TRUE(showsSoon("Your turn?"));
    EXPECT_TRUE(probe.shows("Hosty would like you to tell the group how you met Zed."));
    // The label has a typographic apostrophe; a plain one would not match.
    press(QStringLiteral("I\u2019ll do it"));
    session.settle();
    // The teller's own announcement follows once the question is answered.
    ASSERT_TRUE(showsSoon("Over to you"));
    // Showing the announcement uses it up, as with the friend reply above.
    EXPECT_FALSE(ana.story().announcement());
}

TEST_F(SessionAlertsTest, ReplyingPokesTheSenderBackUnlessTheyLeft) {
    SessionController& ana = join("Ana");
    poke(ana, "ping", "Hosty");
    alerts.watch(&host());
    press("Reply");
    ASSERT_TRUE(showsSoon("Poke Ana"));
    ASSERT_TRUE(probe.type("Say something", "pong"));
    press("Send");
    EXPECT_TRUE(bannerSoon("Sent to Ana."));
    session.settle();
    // Proves that the reply travelled to Ana's controller, beyond the banner at the host.
    ASSERT_TRUE(ana.pokes().message());
    EXPECT_EQ(ana.pokes().message()->text, QStringLiteral("pong"));

    poke(ana, "bye now", "Hosty");
    ASSERT_TRUE(showsSoon("bye now"));
    // This watch() is the fixture's helper for a running task and has nothing to do with
    // alerts.watch(). Ana leaves while her poke is open, so "Reply" is pressed for a seat that is
    // already empty.
    watch(ana.leave());
    session.settle();
    press("Reply");
    EXPECT_TRUE(bannerSoon("Ana has left the session."));
    EXPECT_FALSE(probe.shows("Poke Ana"));
}

TEST_F(SessionAlertsTest, ChatGoesToTheChatTheOwnDevicesOrElseAPoke) {
    join("Mia");
    join("Bo");
    join("Cy");
    QStringList opened;
    RouteStandIn chats(appRoutes::chat);
    // Writes into the same list as the chats below, so a single comparison covers both which way
    // was taken and in what order.
    SessionAlerts::hooks.openOwnDevices = [&](QWidget*) { opened.append("own devices"); };
    for (const char* name : {"Mia", "Bo"}) {
        watch(SessionAlerts::chatWithParticipant(window.home, host(), seatOf(host(), name)));
        for (qint64 userId : chats.userIds()) opened.append("chat " + QString::number(userId));
        // Emptied after each person, or Mia's result would be counted again for Bo.
        chats.opened.clear();
    }
    // The exact list also rules out extra openings: Mia leads to the own devices without a chat,
    // and Bo to chat 9 without the own devices.
    EXPECT_EQ(opened, (QStringList{"own devices", "chat 9"}));

    watch(SessionAlerts::chatWithParticipant(window.home, host(), seatOf(host(), "Cy")));
    // Cy has neither a chat nor a shared account to go to, so the poke dialog opens instead.
    EXPECT_TRUE(showsSoon("Poke Cy"));
}

}  // namespace
}  // namespace velto
