// The trusted friends' screens against the test service, as a member meets them: the prompt
// after a new friendship (once per account on this device), the member-page card and the
// editor's ticks and times.
#include "app/zavevid/test/friends_fixture.h"
#include "platform/src/preferences.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "trusted_zavevid/src/trusted_zavevid.h"
#include "trusted_zavevid/src/ui/trusted_friend_card.h"
#include "trusted_zavevid/src/ui/trusted_friend_prompt.h"
#include "trusted_zavevid/src/ui/trusted_zavevid_editor.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/nav_history.h"
#include "zavevid/src/velto_circles.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::watch;

// The choices stay in order without doubles: 45 is not on the first list, so it lands between 30
// and 60, while 30 is already on the second and is not added again. In words, 60 and 240 become
// hours, but 90 is not a whole number of them and stays in minutes. The count line drops its
// reminder once there are 2.
TEST(TrustedZavevidEditorWords, OffersTheCurrentTimeAmongTheChoicesInOrder) {
    EXPECT_EQ(TrustedZavevidEditor::choices({2, 5, 10, 15, 30, 60}, 45), (QList<int>{2, 5, 10, 15, 30, 45, 60}));
    EXPECT_EQ(TrustedZavevidEditor::choices({15, 30, 60}, 30), (QList<int>{15, 30, 60}));
    const std::vector<std::pair<int, QString>> words = {
        {1, "1 minute"}, {45, "45 minutes"}, {60, "1 hour"}, {90, "90 minutes"}, {240, "4 hours"}};
    for (const auto& [minutes, text] : words) EXPECT_EQ(TrustedZavevidEditor::minutesWords(minutes), text);
    EXPECT_EQ(TrustedFriendCard::countLine(0), "You have 0 trusted friends. Logging in needs at least 2.");
    EXPECT_EQ(TrustedFriendCard::countLine(1), "You have 1 trusted friend. Logging in needs at least 2.");
    EXPECT_EQ(TrustedFriendCard::countLine(2), "You have 2 trusted friends.");
}

// Puts three client stores over one account and the test service, beside a navigator whose page,
// context, is where the card and editor tests hang their widgets.
class TrustedScreensTest : public testing_support::FriendsTest {
protected:
    // The base goes first, because the stores made here take the account it holds.
    void SetUp() override {
        FriendsTest::SetUp();
        friends = makeList();
        trusted = std::make_unique<TrustedZavevid>(*account, newClient());
        circles = std::make_unique<VeltoCircles>(*account, prefs, newClient());
        nav.resize(480, 800);
        nav.show();
        // The builder sets context when the navigator makes the page. Until then it is null, and
        // the tests use it as a parent without checking.
        nav.open(PageRoute::of([this] { return context = new QWidget; }));
    }
    // Widgets on the page were handed the stores, so the page is popped and the deferred work
    // drained before a store goes. The stores in turn go before the base takes down what they were
    // made from.
    void TearDown() override {
        nav.popUntilFirst();
        Deferred::drain();
        circles.reset();
        trusted.reset();
        friends.reset();
        FriendsTest::TearDown();
    }
    TrustedFriendPrompt::Services promptServices() { return {*account, prefs, *trusted, *friends}; }
    int setupCalls(const QString& method) const { return callsTo(method, "/api/locate/setup"); }
    // With no PUT so far, or a body that does not parse, this gives a null Json, so a comparison
    // fails instead of reading from an empty list.
    Json lastPut() const {
        const auto puts = service.requestsTo("PUT", "/api/locate/setup");
        return puts.isEmpty() ? Json() : json::parse(puts.last().body).value_or(Json());
    }
    // Writes straight into the service's store and replaces the whole locate_setup table, with the
    // account's id as a text key. The client store sees the change once it loads again.
    void trust(const Json& helpers) {
        service.store("locate_setup") = Json{{std::to_string(robinId), {{"helpers", helpers}, {"required", 2}}}};
    }

    VirtualTime time;
    Navigator nav;
    QWidget* context = nullptr;
    // Bound to no widget, unlike the probes that the card and editor tests put over a single
    // widget.
    ScreenProbe probe{nullptr};
    std::unique_ptr<VeltoZavevid> friends;
    std::unique_ptr<TrustedZavevid> trusted;
    std::unique_ptr<VeltoCircles> circles;
};

TEST_F(TrustedScreensTest, ThePromptAsksOncePerAccountOnThisDeviceAndAYesMakesThemTrusted) {
    becomeFriends();
    finish(friends->refresh(true));
    NavHistory::instance().attachNavigator(&nav);
    const QString label = friends->labelOf(samId);

    // The run ends only after an answer, so it is watched here and left open while the test looks
    // at the question and clicks.
    auto asking = watch(TrustedFriendPrompt::run(promptServices(), samId, QString()));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Is " + label + " a trusted friend?"); })) << probe.describe().toStdString();
    // The id is on record while the question is still open, before there is an answer.
    EXPECT_TRUE(prefs.getTextList(TrustedFriendPrompt::askedKey(robinId)).value_or(QStringList()).contains(QString::number(samId)));
    probe.click("Yes, trusted", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return asking->done; }));
    // The first helper is saved with required at 2, although one friend alone cannot meet it yet.
    EXPECT_EQ(lastPut(), (Json{{"helpers", {samId}}, {"required", 2}}));
    EXPECT_TRUE(probe.shows(label + " is now a trusted friend."));

    // Untrusted again elsewhere: still not asked a second time on this device.
    trust(Json::array());
    // The reload makes the client store forget the yes, so that being trusted already cannot be
    // what keeps the prompt away. Clearing the requests keeps the earlier PUT out of the count
    // below.
    finish(trusted->load());
    service.clearRequests();
    auto again = finish(TrustedFriendPrompt::run(promptServices(), samId, QStringLiteral("Sam")));
    EXPECT_TRUE(again->done);
    EXPECT_FALSE(probe.shows("Is Sam a trusted friend?"));
    EXPECT_EQ(setupCalls("PUT"), 0);
}

TEST_F(TrustedScreensTest, ThePromptAsksNothingForOneselfWhileSignedOutOrWithoutAScreenAndRecordsNothingThen) {
    becomeFriends();
    // The account's own id and the id 0 end the run before the setup is even fetched, hence no
    // GET.
    finish(TrustedFriendPrompt::run(promptServices(), robinId, QStringLiteral("Me")));
    finish(TrustedFriendPrompt::run(promptServices(), 0, QStringLiteral("Nobody")));
    EXPECT_EQ(setupCalls("GET"), 0);

    // No root navigator yet: nothing shown, nothing recorded, so the next occasion asks.
    Navigator::setRoot(nullptr);
    finish(TrustedFriendPrompt::run(promptServices(), samId, QStringLiteral("Sam")));
    // The key has no value at all, not even an empty list, so the two runs above left no record
    // either.
    EXPECT_FALSE(prefs.getTextList(TrustedFriendPrompt::askedKey(robinId)).has_value());

    // With no name and nobody of that id in the list, it waits about five seconds for one.
    NavHistory::instance().attachNavigator(&nav);
    // A name of blanks counts as no name. As 777 is not in the list either, the wait runs out and
    // the question falls back to "your new friend"; the eight-second limit has to outlast that
    // wait.
    auto asking = watch(TrustedFriendPrompt::run(promptServices(), 777, QStringLiteral("  ")));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Is your new friend a trusted friend?"); }, std::chrono::seconds(8)));
    // The bound is 4.5 seconds, so the check does not hang on the exact moment at which the wait
    // ends.
    EXPECT_GE(Clock::nowUtc(), VirtualTime::defaultStart.plusMillis(4500));
    probe.click("No", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return asking->done; }));
    EXPECT_EQ(setupCalls("PUT"), 0);
}

TEST_F(TrustedScreensTest, TheCardShowsOnlyForAMutualFriendAndItsSwitchAddsThem) {
    // Made before there is a friendship, and hidden as soon as it is constructed.
    auto* stranger = new TrustedFriendCard(4242, *trusted, *friends, context);
    EXPECT_TRUE(stranger->isHidden());

    becomeFriends();
    finish(friends->refresh(true));
    auto* card = new TrustedFriendCard(samId, *trusted, *friends, context);
    context->setLayout(new QVBoxLayout);
    context->layout()->addWidget(card);
    ScreenProbe here(card);
    // The test does not load the setup itself; it waits until the card has it.
    ASSERT_TRUE(here.waitFor([&] { return trusted->loaded(); }));
    EXPECT_FALSE(card->isHidden());
    EXPECT_TRUE(here.shows("No"));
    ASSERT_TRUE(here.click("Trusted friend"));  // opens the fold
    ASSERT_TRUE(here.waitFor([&] { return here.shows("One of my trusted friends"); }));
    ToggleSwitch* toggle = nullptr;
    // findChildren also returns toggles that are hidden, so the visible one is picked out.
    for (ToggleSwitch* each : card->findChildren<ToggleSwitch*>()) {
        if (each->isVisible()) toggle = each;
    }
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isOn());
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Trust alone is not enough to wait for: the card must also be done with its save before the
    // PUT is compared.
    ASSERT_TRUE(here.waitFor([&] { return trusted->trusts(samId) && !card->busy(); }));
    EXPECT_EQ(lastPut(), (Json{{"helpers", {samId}}, {"required", 2}}));
    ASSERT_TRUE(here.waitFor([&] { return here.shows("You have 1 trusted friend. Logging in needs at least 2."); }));
}

TEST_F(TrustedScreensTest, UntickingInTheEditorKeepsTheRowAndCountsOnlyTicksTowardTheTwo) {
    becomeFriends();
    finish(friends->refresh(true));
    // Two helpers meet the minimum, so the hint stays away at first although only one row can be
    // listed.
    trust(Json{samId, 999});  // 999 is no friend: counted, not listed
    auto* editor = new TrustedZavevidEditor(true, {*trusted, *friends, *circles}, context);
    context->setLayout(new QVBoxLayout);
    context->layout()->addWidget(editor);
    ScreenProbe here(editor);
    const QString label = friends->labelOf(samId);
    ASSERT_TRUE(here.waitFor([&] { return here.shows(label); })) << here.describe().toStdString();
    EXPECT_FALSE(here.shows("Tick at least 2 so they can help you log in."));

    here.click(label, QAccessible::CheckBox);
    ASSERT_TRUE(here.waitFor([&] { return !editor->saving() && setupCalls("PUT") == 1; }));
    // The unlisted 999 must survive the save, and required follows the helpers down: one is left,
    // so 2 becomes 1.
    EXPECT_EQ(lastPut(), (Json{{"helpers", {999}}, {"required", 1}}));
    ASSERT_TRUE(here.waitFor([&] { return here.shows("Tick at least 2 so they can help you log in."); }));
    EXPECT_TRUE(here.shows(label));  // still listed, unticked
    // The box is looked up again after the save, so the check reads the row that is on screen now.
    auto* tick = qobject_cast<QCheckBox*>(here.widget(label, QAccessible::CheckBox));
    ASSERT_NE(tick, nullptr);
    EXPECT_FALSE(tick->isChecked());
}

TEST_F(TrustedScreensTest, AnAddTheServiceRefusesLogsNothingAndSaysOnlyWhy) {
    becomeFriends();
    finish(friends->refresh(true));
    finish(circles->load());
    const auto made = finish(circles->create("family", {samId}));
    ASSERT_TRUE(made->value);
    const qint64 family = made->value->id;
    // Each comparison adds 0 or 1, which counts the circle's entries of the kind "trusted".
    const auto trustedEntries = [&] {
        int count = 0;
        for (const CircleEvent& event : circles->eventsOf(family)) count += event.kind == QLatin1String("trusted");
        return count;
    };
    TrustedZavevidEditor::Services services{*trusted, *friends, *circles};
    // Stands in for the picker and answers with samId at once, so the button leads straight to the
    // save.
    services.pick = [this](QWidget*, QString, PickZavevidOptions) -> QCoro::Task<std::optional<QList<qint64>>> {
        co_return QList<qint64>{samId};
    };
    auto* editor = new TrustedZavevidEditor(true, services, context);
    context->setLayout(new QVBoxLayout);
    context->layout()->addWidget(editor);
    ScreenProbe here(editor);
    ASSERT_TRUE(here.waitFor([&] { return editor->trusted().has_value(); }));

    // The fault answers one PUT only, so the first click fails and the same click further down
    // succeeds.
    service.injectFault("PUT", "/api/locate/setup", ServiceFault::answer(500).times(1));
    here.click("Add a trusted friend", QAccessible::Button);
    ASSERT_TRUE(here.waitFor([&] { return setupCalls("PUT") == 1 && !editor->saving(); }));
    // The checks below are for things that must not appear, so pending work gets its turn first;
    // otherwise they could pass merely by being early.
    settleEventLoop();
    EXPECT_FALSE(NotificationBar::showing(friends->labelOf(samId) + " is a trusted friend"));
    EXPECT_EQ(trustedEntries(), 0);
    EXPECT_TRUE(editor->trusted()->isEmpty()) << "the ticks show what the service holds";

    here.click("Add a trusted friend", QAccessible::Button);
    ASSERT_TRUE(here.waitFor([&] { return NotificationBar::showing(friends->labelOf(samId) + " is a trusted friend"); }));
    // The circle's entry has a wait of its own, since it need not be there yet when the notice
    // shows.
    ASSERT_TRUE(here.waitFor([&] { return trustedEntries() == 1; }));
    EXPECT_EQ(trusted->helpers(), (QList<qint64>{samId}));
}

}  // namespace
}  // namespace velto
