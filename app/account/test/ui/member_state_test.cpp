// Blocking, the "Blocked" badge and bar, appearing online first, the safety number and the
// changed-key bar, against the local test service: what the member picks, what the service is
// sent and what the banner, badge, bars and dialog say.
#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/ui/appear_offline_pills.h"
#include "account/src/ui/member_blocking.h"
#include "account/src/ui/member_state_bars.h"
#include "account/src/ui/safety_number_dialog.h"
#include "e2e/test/service_device_keys.h"
#include "member_test_support.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_status_pills.h"
#include "ui/src/controls/velto_label_pill.h"

#include <QLabel>
#include <QMargins>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velto {
namespace {

// Follows what a member chooses about another member through to the request the service receives
// and the widgets that react. This helper reads the current banner, or gives an empty text when
// there is none. The tests share a signed-in Robin, a second member Sam and a plain label that
// acts as the chat page; dialogs run as started tasks while a probe on the navigator answers them.
// Badges and bars are built on the same state objects the dialogs change, so one action is checked
// on all of them.
QString banner() {
    QWidget* shown = NotificationBar::currentWidget();
    QLabel* text = shown ? shown->findChild<QLabel*>("bannerText") : nullptr;
    return text ? text->text() : QString();
}

// The page is a label owned by the navigator, and chat merely points at it, so it is valid until
// nav is reset. Teardown drops the navigator before the account goes, because widgets on the page
// can refer to it.
class MemberStateTest : public testing_support::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        otherMember(samId, "sam");
        signUp("robin");
        nav = std::make_unique<Navigator>();
        Navigator::setRoot(nav.get());
        nav->resize(420, 800);
        nav->open(PageRoute::of([this] { return chat = new QLabel(QStringLiteral("Chat with Sam")); }));
        nav->show();
    }
    void TearDown() override {
        nav.reset();
        Deferred::drain();
        SignedInTest::TearDown();
    }
    QWidget* page() const { return chat; }
    // Made anew for each use, so the test needs to keep no probe that outlives the navigator.
    ScreenProbe probe() const { return ScreenProbe(nav.get()); }

    VirtualTime time;
    qint64 samId = 0;
    std::unique_ptr<Navigator> nav;
    QLabel* chat = nullptr;
};

// Runs the choices one after another on the same member without unblocking between them. A later
// block must therefore replace the earlier one, and a badge that had an end must lose it.
TEST_F(MemberStateTest, BlockingForAChosenTimeSendsItsHoursAndTheBadgeFollows) {
    struct Case {
        QString choice;
        bool serviceKeepsEnds;
        QString sent;
        QString banner;
        bool badgeHasEnd;
    };
    const QString sam = QString::number(samId);
    // The body is compared as exact text: 8 hours sends 8, 1 day sends 24, and Always leaves
    // untilHours out altogether.
    const Case cases[] = {
        {QStringLiteral("8 hours"), true, "{\"user\":" + sam + ",\"untilHours\":8}", QStringLiteral("Blocked Sam for 8 hours."),
         true},
        // A timed block the service keeps without its end holds until unblocked, and says so.
        {QStringLiteral("1 day"), false, "{\"user\":" + sam + ",\"untilHours\":24}",
         QStringLiteral("Blocked Sam until you unblock them: the service could not keep an end."), false},
        {QStringLiteral("Always"), true, "{\"user\":" + sam + "}", QStringLiteral("Blocked Sam."), false},
    };
    BlockedMembers blocks(prefs);
    blocks.watch(*account);
    auto* badge = new BlockedBadge(blocks, samId, QMargins(), page());
    auto* bar = new BlockedBar(blocks, samId, QStringLiteral("Sam"), false, page());
    auto* column = new QVBoxLayout(page());
    column->addWidget(badge);
    column->addWidget(bar);
    EXPECT_TRUE(badge->isHidden());
    for (const Case& c : cases) {
        // Set for each case, so the second one's refusal to keep an end does not carry over into
        // the third.
        testing_support::finish(account->api().post(QStringLiteral("/test/blocks"), Json{{"keepNoEnd", !c.serviceKeepsEnds}}));
        // Started and not waited for, because the task cannot finish until a choice is clicked.
        // Waiting here would block the test.
        startTask(QStringLiteral("block"), blockMember(page(), samId, QStringLiteral("Sam"), blocks));
        ASSERT_TRUE(probe().waitFor([&] { return bool(probe().find(c.choice)); }));
        ASSERT_TRUE(probe().click(c.choice));
        ASSERT_TRUE(probe().waitFor([&] { return banner() == c.banner; })) << banner().toStdString();
        // Earlier cases leave their posts in the log, so the newest one is read.
        EXPECT_EQ(QString::fromUtf8(service.requestsTo("POST", "/api/blocks").last().body), c.sent);
        auto* pill = badge->findChild<VeltoLabelPill*>();
        ASSERT_NE(pill, nullptr);
        // The end's wording depends on the time, so the fixed beginning is all that is compared.
        if (c.badgeHasEnd) EXPECT_TRUE(pill->label().startsWith(QStringLiteral("Blocked till "))) << pill->label().toStdString();
        else EXPECT_EQ(pill->label(), QStringLiteral("Blocked"));
        EXPECT_FALSE(bar->isHidden());
    }
    // The bar's Unblock takes the badge and the bar away.
    ASSERT_TRUE(ScreenProbe(bar).click(QStringLiteral("Unblock")));
    ASSERT_TRUE(probe().waitFor([&] { return banner() == QStringLiteral("Unblocked Sam."); }));
    EXPECT_TRUE(badge->isHidden());
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(MemberStateTest, AppearingOnlineFirstAsksOnlyWhenHiddenAndTurnsEveryoneOff) {
    AppearOffline offline(*account, prefs);
    auto asked = [&](qint64 userId) {
        // The answer lives in a shared pointer because the task may write it long after this
        // helper has returned.
        auto result = std::make_shared<std::optional<bool>>();
        // The coroutine lambda captures nothing and takes its values as parameters. Parameters are
        // kept in the coroutine's frame, while captures would live in the lambda object, which is
        // gone after this statement although the task may still be waiting. offline is passed by
        // reference and must outlive the task.
        startTask(QStringLiteral("ask"), [](auto result, QWidget* page, qint64 userId, AppearOffline& offline) -> QCoro::Task<> {
            *result = co_await appearOnlineFirst(page, userId, QStringLiteral("call them"), QStringLiteral("Sam"), offline);
        }(result, page(), userId, offline));
        return result;
    };
    // Not hidden, the own id and no id: no question.
    for (const qint64 userId : {samId, account->account()->userId, qint64(0)}) EXPECT_EQ(*asked(userId), true);

    auto turnedOn = testing_support::finish(offline.setEveryone(true));
    ASSERT_TRUE(turnedOn->done);
    auto* bar = new AppearOfflineBar(offline, samId, QStringLiteral("Sam"), page());
    EXPECT_FALSE(bar->isHidden());
    auto answer = asked(samId);
    ASSERT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("You appear offline to everyone")); }));
    EXPECT_TRUE(probe().shows(QStringLiteral("Nothing that shows you online reaches anyone. Appear online to everyone to call them?")));
    ASSERT_TRUE(probe().click(QStringLiteral("Appear online and call them")));
    // The optional is empty while the question is open, so having a value means the member has
    // answered.
    ASSERT_TRUE(probe().waitFor([&] { return answer->has_value(); }));
    // The first star reaches the optional, the second the answer in it.
    EXPECT_TRUE(**answer);
    // Agreeing does more than return true: the setting for everyone is turned off, the bar
    // watching it hides, and the service is sent the change.
    EXPECT_FALSE(offline.everyone());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(QString::fromUtf8(service.requestsTo("PATCH", "/api/user").last().body), "{\"appear_offline\":false}");
}

TEST_F(MemberStateTest, ThePeoplePillCountsTheHiddenAndOnlyOnePillIsOn) {
    VeltoStatusPills::Scope pills;
    AppearOffline offline(*account, prefs);
    AppearOfflinePills::install(*account, offline);
    // Two different ids give the 2 in the pill's label.
    offline.remember(samId, true);
    offline.remember(samId + 100, true);
    auto onIds = [] {
        QStringList ids;
        for (const VeltoStatusPill& pill : VeltoStatusPills::on()) ids.append(pill.id);
        return ids;
    };
    EXPECT_EQ(onIds(), QStringList{AppearOfflinePills::peopleId});
    EXPECT_EQ(VeltoStatusPills::on().front().label(page()), QStringLiteral("Appearing offline to 2 people"));
    ASSERT_TRUE(testing_support::finish(offline.setEveryone(true))->done);
    // Both ids are still remembered as hidden, but the pill for everyone takes the place of the
    // one that counts people.
    EXPECT_EQ(onIds(), QStringList{AppearOfflinePills::everyoneId});
}

// Sets up keys for two members and none for the third, then opens the dialog from each side. The
// number must not depend on which of the two is looking.
TEST_F(MemberStateTest, TwoFriendsSeeTheSameSafetyNumberAndAMemberWithoutKeysHasNone) {
    constexpr qint64 anna = 501, ben = 502, withoutDevice = 503;
    testing_support::ServiceDeviceKeys annaDevice(service, anna, QStringLiteral("1"));
    testing_support::ServiceDeviceKeys benDevice(service, ben, QStringLiteral("2"));
    ASSERT_TRUE(annaDevice.settled && benDevice.settled);
    // What the dialog shows on one device for the other member: the number, or none.
    const auto shownOn = [&](DeviceKeys& keys, qint64 other) -> std::optional<QString> {
        startTask(QStringLiteral("safety number"), showSafetyNumber(page(), other, keys));
        if (!probe().waitFor([&] { return probe().shows(QStringLiteral("Safety number")); })) return QStringLiteral("no dialog");
        // One group of five digits and eleven more after a space make twelve groups, or 60 digits.
        // The texts are joined with a bar, so a match cannot run from one text into the next.
        static const QRegularExpression twelveGroups(QStringLiteral("\\d{5}( \\d{5}){11}"));
        const QRegularExpressionMatch number = twelveGroups.match(probe().texts().join('|'));
        const bool saysNone = probe().shows(
            QStringLiteral("There's no number yet: you both need an approved device with the latest Velto One."));
        EXPECT_TRUE(probe().click(QStringLiteral("Close"), QAccessible::Button));
        // Waits for the dialog to go, or the next call could find this one's title and read the
        // old number.
        EXPECT_TRUE(probe().waitFor([&] { return !probe().shows(QStringLiteral("Safety number")); }));
        // Comparing the two bools for difference means exactly one of them is true: either a
        // number is shown or the explanation is, never both or neither.
        EXPECT_NE(number.hasMatch(), saysNone);
        return number.hasMatch() ? std::optional<QString>(number.captured()) : std::nullopt;
    };
    const std::optional<QString> annasView = shownOn(annaDevice.keys, ben);
    ASSERT_TRUE(annasView);
    EXPECT_EQ(shownOn(benDevice.keys, anna), annasView);
    // No keys were made for this id, so the dialog has nothing to compute a number from.
    EXPECT_EQ(shownOn(annaDevice.keys, withoutDevice), std::nullopt);
}

TEST_F(MemberStateTest, AcceptingAChangedKeyHidesItsBarInEveryConversationWithThatMember) {
    constexpr qint64 own = 601, friendId = 602;
    testing_support::ServiceDeviceKeys before(service, own, QStringLiteral("1"));
    testing_support::ServiceDeviceKeys friendsDevice(service, friendId, QStringLiteral("2"));
    ASSERT_TRUE(before.settled && friendsDevice.settled);
    waitForTask(before.keys.lockFor(friendId, QStringLiteral("hello")));  // the friend's key is seen
    // Gives the friend a new identity after the first one was seen. Without that earlier lock
    // there would be no known key for the new one to differ from.
    waitForTask(friendsDevice.keys.identity().startAgain());
    // The same device, read afresh from what it keeps, meets the friend's new key.
    testing_support::ServiceDeviceKeys after(service, own, QStringLiteral("1"), &before.store);
    // The failed lock is also what records the change, so it has to come before the bars are built
    // and looked at.
    EXPECT_THROW(waitForTask(after.keys.lockFor(friendId, QStringLiteral("hello again"))), IdentityChanged);
    ASSERT_EQ(after.keys.identity().changedIdentities(), std::set<qint64>{friendId});

    auto* column = new QVBoxLayout(page());
    auto* inOneChat = new IdentityChangedBar(after.keys, friendId, page());
    auto* inAnotherChat = new IdentityChangedBar(after.keys, friendId, page());
    // Watches an id without a change, to show that a bar reacts to its own member and not to any
    // change at all.
    auto* withSomeoneElse = new IdentityChangedBar(after.keys, friendId + 1, page());
    for (QWidget* bar : {inOneChat, inAnotherChat, withSomeoneElse}) column->addWidget(bar);
    EXPECT_FALSE(inOneChat->isHidden());
    EXPECT_FALSE(inAnotherChat->isHidden());
    EXPECT_TRUE(withSomeoneElse->isHidden());
    EXPECT_TRUE(ScreenProbe(inOneChat).shows(QStringLiteral(
        "This person's security key changed. They may have a new phone, or someone may be pretending to be them. "
        "Nothing is sent until you accept it.")));

    ASSERT_TRUE(ScreenProbe(inOneChat).click(QStringLiteral("Accept"), QAccessible::Button));
    // The button was pressed in one bar; the other hides too because both follow the same identity
    // object.
    ASSERT_TRUE(probe().waitFor([&] { return inOneChat->isHidden() && inAnotherChat->isHidden(); }));
    EXPECT_TRUE(after.keys.identity().changedIdentities().empty());
    // Accepting also lifts the stop on sending, so the call that threw before now goes through.
    EXPECT_NO_THROW(waitForTask(after.keys.lockFor(friendId, QStringLiteral("accepted"))));
}

}  // namespace
}  // namespace velto
