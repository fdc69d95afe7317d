// The registry of places: where added places go, and the bar the registry gives after start-up
// with and without the feed.
#include "one/src/camera_share.h"
#include "one/src/velto_one.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/hooks.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace velto {
namespace {

QStringList idsOf(const std::vector<VeltoOnePlace>& places) {
    QStringList ids;
    for (const VeltoOnePlace& place : places) ids << place.id;
    return ids;
}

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

}  // namespace
}  // namespace velto
