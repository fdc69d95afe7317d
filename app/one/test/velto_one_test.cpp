// The registry of places: where added places go, and the bar the registry gives after start-up
// with and without the feed, and the real bar after the entry point and start-up; the map action
// that leaves with the home; a friend's answer to a silent ping, with and without a battery.
#include "account/src/services/phone_waker.h"
#include "battery/src/battery_shares.h"
#include "broadcast/src/ui/broadcast_hooks.h"
#include "members/src/member_batteries.h"
#include "one/src/home/camera_share.h"
#include "one/src/service_wiring.h"
#include "one/src/velto_one.h"
#include "own_process.h"
#include "place_ids.h"
#include "profile/src/ui/member_battery_card.h"
#include "silent_ping/src/velto_secret_pings.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/controls/velto_folds.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace velto {
namespace {

VeltoOnePlace placeCalled(const QString& id) {
    return VeltoOnePlace{id, QStringLiteral("groups"), id, std::nullopt,
                         [](QWidget* parent, const QList<QWidget*>&, QWidget*) { return new QLabel(parent); }};
}

struct PlacesTest : ::testing::Test {
    ScopedRestore<CameraShare::Hooks> cameraShareHooks{CameraShare::hooks};
    // Every place this build has a page for, the camera's capture included.
    void registerPages(const QStringList& ids) {
        for (const QString& id : ids)
            RouteRegistry::add(VeltoOne::pageName(id), [](const RouteSettings&, QWidget* parent) { return new QLabel(parent); });
        CameraShare::hooks.capture = [](QWidget*) -> QCoro::Task<std::optional<CapturedMedia>> { co_return std::nullopt; };
    }
    // What the contacts add-on adds from the entry point.
    static void addContactsPlaces() {
        VeltoOne::addPlace(placeCalled("inCommon"), "chat");
        VeltoOne::addPlace(placeCalled("contacts"), "camera");
    }

    ScopedRestore<std::vector<VeltoOnePlace>> places{VeltoOne::places(), builtInPlaces()};
    ScopedRestore<VeltoOne::Hooks> registry{VeltoOne::hooks, [](VeltoOne::Hooks& hooks) {
        hooks.homeStarted.clear();
        hooks.homeEnded.clear();
        hooks.addOns.clear();
        hooks.chipSources.clear();
    }};
    RouteRegistry::Scope routes;
};

TEST_F(PlacesTest, AddedPlacesGoBeforeTheNamedOneOrLast) {
    struct Case {
        QString before;
        QStringList order;
    };
    for (const Case& c : std::vector<Case>{
             {"chat", {"x", "chat", "broadcast", "map", "camera"}},
             {"map", {"chat", "broadcast", "x", "map", "camera"}},
             {"nowhere", {"chat", "broadcast", "map", "camera", "x"}},
         }) {
        VeltoOne::places() = builtInPlaces();
        VeltoOne::addPlace(placeCalled("x"), c.before);
        EXPECT_EQ(idsOf(VeltoOne::places()), c.order) << "before " << c.before.toStdString();
    }
    EXPECT_FALSE(VeltoOne::placeOf("nowhere"));
    EXPECT_EQ(VeltoOne::placeOf("broadcast")->label, "Feed");
    EXPECT_TRUE(VeltoOne::hasFeed());
}

TEST_F(PlacesTest, AfterStartUpTheBarReadsConnectChatFeedCreateMapContactsCamera) {
    registerPages({"chat", "broadcast", "map", "create"});
    addContactsPlaces();
    VeltoOne::keepPlacesThatShow();
    addCreatePlace();
    EXPECT_EQ(idsOf(VeltoOne::places()),
              QStringList({"inCommon", "chat", "broadcast", "create", "map", "contacts", "camera"}));
    EXPECT_EQ(VeltoOne::placeOf("create")->label, "Create");

    addCreatePlace();
    EXPECT_EQ(VeltoOne::places().size(), 7u) << "a second start-up adds no second create place";
}

TEST_F(PlacesTest, ACreatePlaceOfAnAddOnIsTheOnlyOne) {
    registerPages({"chat", "broadcast", "create"});
    VeltoOne::addPlace(placeCalled("create"), "map");
    VeltoOne::keepPlacesThatShow();
    addCreatePlace();
    EXPECT_EQ(idsOf(VeltoOne::places()), QStringList({"chat", "broadcast", "create", "camera"}));
}

TEST_F(PlacesTest, WithoutTheFeedThereIsNoCreatePlaceAndPlacesWithoutPagesGo) {
    registerPages({"chat", "create"});
    ScopedRestore noCamera(CameraShare::hooks, [](auto& hooks) { hooks.capture = nullptr; });
    addContactsPlaces();
    VeltoOne::keepPlacesThatShow();
    addCreatePlace();
    EXPECT_FALSE(VeltoOne::hasFeed());
    EXPECT_EQ(idsOf(VeltoOne::places()), QStringList({"inCommon", "chat", "contacts"}));
}

TEST_F(PlacesTest, TheMapActionGoesWithTheHome) {
    ScopedRestore broadcastHooks(BroadcastHooks::hooks);
    const SubsystemWiring posts = broadcastWiring();
    for (const HookSlot& slot : posts.hookSlots) {
        if (slot.slot == &VeltoOne::hooks.homeStarted) slot.fill();
    }
    ASSERT_FALSE(VeltoOne::hooks.homeStarted.empty());
    QStringList wentTo;
    const auto start = [&](QWidget* home) {
        for (const auto& started : VeltoOne::hooks.homeStarted) started(home, [&](const QString& id) { wentTo << id; });
    };
    auto first = std::make_unique<QWidget>();
    start(first.get());
    ASSERT_TRUE(BroadcastHooks::hooks.openMap);
    BroadcastHooks::hooks.openMap(first.get());
    EXPECT_EQ(wentTo, QStringList({"map"}));
    first.reset();
    EXPECT_FALSE(BroadcastHooks::hooks.openMap) << "the home is gone";

    // A home that replaced another one before it went keeps its own action.
    auto older = std::make_unique<QWidget>();
    start(older.get());
    auto newer = std::make_unique<QWidget>();
    start(newer.get());
    older.reset();
    EXPECT_TRUE(BroadcastHooks::hooks.openMap);
    newer.reset();
    EXPECT_FALSE(BroadcastHooks::hooks.openMap);
}

// The bar as the program has it after the start-up wiring, the contacts' table first.
// In a process of its own, since the wiring stays in the process (see own_process.h).
TEST(TheRealBar, ReadsConnectChatFeedCreateMapContactsCamera) {
    testing_support::inOwnProcess([] {
        wireStartUp();
        QStringList shown;
        for (const VeltoOnePlace& place : VeltoOne::places())
            shown << place.id + " " + place.label + " " + place.icon + (place.fontIcon ? " " + *place.fontIcon : QString());
        EXPECT_EQ(shown, QStringList({"inCommon Connect groups", "chat Chat chat_bubble_outline forum",
                                      "broadcast Feed campaign", "create Create auto_awesome", "map Map map",
                                      "contacts Contacts contacts", "camera Camera photo_camera"}));
    });
}

// The start-up row of a ping answer tells the waker, and sets the friend's battery when the answer
// carries a readable one, which their page's battery card then shows.
TEST(PingAnswer, TellsTheWakerAndSetsAFriendsBatteryWhenItCarriesOne) {
    ScopedRestore pings(VeltoSecretPings::hooks);
    const SubsystemWiring account = accountWiring();
    for (const HookSlot& slot : account.hookSlots) {
        if (slot.slot == &VeltoSecretPings::hooks.onAnswer) slot.fill();
    }
    ASSERT_TRUE(VeltoSecretPings::hooks.onAnswer);
    QList<qint64> woken;
    QObject::connect(&PhoneWaker::instance(), &PhoneWaker::answers, [&](qint64 userId) { woken << userId; });

    struct Case {
        qint64 userId;
        Json data;
        std::optional<MemberBattery> battery;
    };
    for (const Case& c : std::vector<Case>{
             {41, Json{{"battery", Json{{"percent", 40}, {"charging", true}}}}, MemberBattery{40, true, std::nullopt}},
             {42, Json::object(), std::nullopt},
             {43, Json{{"battery", 40}}, std::nullopt},
             {44, Json{{"battery", Json{{"percent", "40"}, {"charging", true}}}}, std::nullopt},
         }) {
        woken.clear();
        VeltoSecretPings::hooks.onAnswer(c.userId, c.data);
        EXPECT_EQ(woken, QList<qint64>({c.userId})) << c.data.dump();
        EXPECT_EQ(MemberBatteries::instance().of(c.userId), c.battery) << c.data.dump();
    }
    MemberBatteryCard card(VeltoFolds::instance(), MemberBatteries::instance(), BatteryShares::instance(), 41, "Sam", [] {});
    EXPECT_TRUE(card.summary().startsWith("Theirs: 40%, charging")) << card.summary().toStdString();
}

}  // namespace
}  // namespace velto
