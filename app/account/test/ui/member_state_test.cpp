// Blocking, the "Blocked" badge and bar, and appearing online first, against the local test
// service: what the member picks, what the service is sent and what the banner and badge say.
#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/ui/appear_offline_pills.h"
#include "account/src/ui/member_blocking.h"
#include "account/src/ui/member_state_bars.h"
#include "member_test_support.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/notification_bar.h"
#include "ui/src/velto_label_pill.h"
#include "ui/src/velto_status_pills.h"

#include <QLabel>
#include <QMargins>
#include <QVBoxLayout>

namespace velto {
namespace {

QString banner() {
    QWidget* shown = NotificationBar::currentWidget();
    QLabel* text = shown ? shown->findChild<QLabel*>("bannerText") : nullptr;
    return text ? text->text() : QString();
}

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
    ScreenProbe probe() const { return ScreenProbe(nav.get()); }

    VirtualTime time;
    qint64 samId = 0;
    std::unique_ptr<Navigator> nav;
    QLabel* chat = nullptr;
};

TEST_F(MemberStateTest, BlockingForAChosenTimeSendsItsHoursAndTheBadgeFollows) {
    struct Case {
        QString choice;
        QString sent;
        QString banner;
        QString badgeStart;
    };
    const QString sam = QString::number(samId);
    const Case cases[] = {
        {QStringLiteral("8 hours"), "{\"user\":" + sam + ",\"untilHours\":8}", QStringLiteral("Blocked Sam for 8 hours."),
         QStringLiteral("Blocked till ")},
        {QStringLiteral("Always"), "{\"user\":" + sam + "}", QStringLiteral("Blocked Sam."), QStringLiteral("Blocked")},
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
        startTask(QStringLiteral("block"), blockMember(page(), samId, QStringLiteral("Sam"), blocks));
        ASSERT_TRUE(probe().waitFor([&] { return bool(probe().find(c.choice)); }));
        ASSERT_TRUE(probe().click(c.choice));
        ASSERT_TRUE(probe().waitFor([&] { return banner() == c.banner; })) << banner().toStdString();
        EXPECT_EQ(QString::fromUtf8(service.requestsTo("POST", "/api/blocks").last().body), c.sent);
        auto* pill = badge->findChild<VeltoLabelPill*>();
        ASSERT_NE(pill, nullptr);
        EXPECT_TRUE(pill->label().startsWith(c.badgeStart)) << pill->label().toStdString();
        EXPECT_EQ(pill->label() == QStringLiteral("Blocked"), c.choice == QStringLiteral("Always"));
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
        auto result = std::make_shared<std::optional<bool>>();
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
    ASSERT_TRUE(probe().waitFor([&] { return answer->has_value(); }));
    EXPECT_TRUE(**answer);
    EXPECT_FALSE(offline.everyone());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(QString::fromUtf8(service.requestsTo("PATCH", "/api/user").last().body), "{\"appear_offline\":false}");
}

TEST_F(MemberStateTest, ThePeoplePillCountsTheHiddenAndOnlyOnePillIsOn) {
    VeltoStatusPills::Scope pills;
    AppearOffline offline(*account, prefs);
    AppearOfflinePills::install(*account, offline);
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
    EXPECT_EQ(onIds(), QStringList{AppearOfflinePills::everyoneId});
}

}  // namespace
}  // namespace velto
