// A mutual friend's battery card on their page, against the local test service: the reading
// they share with its ask, the refused ask's sentence, the one quiet ask for a stale reading
// across member pages, and the card's summary.
#include "member_page_fixture.h"
#include "profile/src/ui/member_battery_card.h"
#include "ui/src/controls/velto_folds.h"
#include "wait_for_calls.h"

namespace velto {
namespace {

using testing_support::banner;

class MemberBatteryCardTest : public testing_support::MemberPageTest {
protected:
    void SetUp() override {
        MemberPageTest::SetUp();
        becomeFriends();
        // The fold state is the process's: every test starts with the card folded.
        VeltoFolds::instance().set(MemberBatteryCard::kFoldKey, false);
    }
    // Sam shares his battery with Robin; his phone last reported `percent`, `minutesAgo` ago.
    void samShares(int percent, int minutesAgo, bool charging = false) {
        Json& store = service.store("battery");
        if (!store.is_object()) store = Json::object();
        const QString at = Clock::nowUtc().plusSeconds(-60LL * minutesAgo).toUtc().toString(Qt::ISODateWithMs);
        Json& sam = store[std::to_string(samId)];
        sam["shares"] = Json{{std::to_string(robinId), charging}};
        sam["last"] = Json{{"percent", percent}, {"charging", charging}, {"at", at.toStdString()}};
    }
    int asks() {
        const Json& store = service.store("battery");
        const Json* sam = store.is_object() ? json::member(store, std::to_string(samId)) : nullptr;
        return sam ? int(json::integerOr(*sam, "asks")) : 0;
    }
    // Opens the folded card and waits for it to finish opening.
    bool openTheCard() {
        return probe().waitFor([&] { return probe().widget(QStringLiteral("Battery"), QAccessible::Button) != nullptr; }) &&
               probe().click(QStringLiteral("Battery"), QAccessible::Button) &&
               probe().waitFor([&] { return askButtonShown(); });
    }
    bool askButtonShown() const {
        const QWidget* ask = probe().widget(QStringLiteral("Ask their phone now"), QAccessible::Button);
        return ask && !ask->rect().isEmpty();
    }
};

TEST_F(MemberBatteryCardTest, ShowsTheirReadingAndAsksTheirPhoneOncePerPressUntilANewOneComes) {
    samShares(40, 5, true);
    open(samId);
    ASSERT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("Theirs: 40%, charging · You share: off")); }))
        << probe().describe().toStdString();
    ASSERT_TRUE(openTheCard());
    ASSERT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("Their battery: 40%, charging")); }));
    EXPECT_TRUE(probe().shows(QStringLiteral("Read 5 minutes ago"))) << probe().describe().toStdString();
    EXPECT_EQ(asks(), 0) << "a reading five minutes old is not asked for on opening";

    ASSERT_TRUE(probe().click(QStringLiteral("Ask their phone now"), QAccessible::Button));
    ASSERT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("Asking their phone…")); })) << probe().describe().toStdString();
    EXPECT_EQ(probe().widget(QStringLiteral("Ask their phone now")), nullptr) << "a running ask shows no second button";
    testing::waitForCalls();
    EXPECT_EQ(asks(), 1);

    // Nothing new at the first re-read; the phone answers before the second.
    testing::advanceOverCalls(time, std::chrono::milliseconds(2500));
    EXPECT_TRUE(probe().shows(QStringLiteral("Asking their phone…")));
    samShares(35, 0, false);
    testing::advanceOverCalls(time, std::chrono::milliseconds(2500));
    ASSERT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("Their battery: 35%")); }));
    EXPECT_FALSE(probe().shows(QStringLiteral("Asking their phone…")));
    EXPECT_TRUE(banner().isEmpty()) << banner().toStdString();
    EXPECT_EQ(asks(), 1);
}

TEST_F(MemberBatteryCardTest, ARefusedAskSaysWhyOnTheBanner) {
    samShares(40, 5);
    open(samId);
    ASSERT_TRUE(openTheCard());
    ASSERT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("Their battery: 40%")); }));
    // Sam stops sharing after the page read his battery.
    service.store("battery")[std::to_string(samId)]["shares"] = Json::object();
    ASSERT_TRUE(probe().click(QStringLiteral("Ask their phone now"), QAccessible::Button));
    ASSERT_TRUE(probe().waitFor([&] { return banner() == QStringLiteral("Their battery isn't shared with you."); }));
    EXPECT_TRUE(probe().waitFor([&] { return askButtonShown(); })) << probe().describe().toStdString();
}

TEST_F(MemberBatteryCardTest, AStaleReadingIsAskedForOnceAcrossPagesAndThePageReloadsAfterIt) {
    samShares(60, 45);
    open(samId);
    ASSERT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("Theirs: 60% · You share: off")); }));
    testing::waitForCalls();
    EXPECT_EQ(asks(), 1) << "a reading 45 minutes old is asked for when the page opens";
    const int loads = callsMatching("GET", QStringLiteral("/api/users/%1/profile").arg(samId));

    // His phone answers with a reading still older than half an hour.
    samShares(58, 44);
    testing::advanceOverCalls(time, std::chrono::seconds(15));
    ASSERT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("Theirs: 58% · You share: off")); }));
    EXPECT_EQ(callsMatching("GET", QStringLiteral("/api/users/%1/profile").arg(samId)), loads + 1);

    // A second page of Sam's within the half hour does not ask again, though the reading is old.
    nav->pop();
    open(samId);
    ASSERT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("Theirs: 58% · You share: off")); }));
    testing::waitForCalls();
    EXPECT_EQ(asks(), 1);
}

TEST(MemberBatteryCardSummary, SaysTheirsWhenKnownAndWhatTheMemberShares) {
    const MemberBattery charging{40, true, std::nullopt};
    const MemberBattery plain{7, std::nullopt, std::nullopt};
    struct Case {
        std::optional<MemberBattery> theirs;
        bool sharing;
        bool chargingToo;
        QString summary;
    } cases[] = {
        {std::nullopt, false, false, "You share: off"},
        {charging, true, true, "Theirs: 40%, charging · You share: percent and charging"},
        {plain, true, false, "Theirs: 7% · You share: percent"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemberBatteryCard::summaryFor(c.theirs, c.sharing, c.chargingToo), c.summary);
}

}  // namespace
}  // namespace velto
