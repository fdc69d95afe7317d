// The selfie frame: its plan for screens without and with a cut-out, the count of open
// cameras, the status-bar hold of several frames, and the still lens without animations.
#include "toolkit/src/animations.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/overlays/electric_hole.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include <QImage>
#include <QLabel>
#include <optional>
#include <gtest/gtest.h>

using namespace velto;

namespace {
using Type = DisplayFeature::Type;
constexpr QSizeF phone(400, 800);
}  // namespace

TEST(SelfiePlan, WithoutCutOutTheLensStandsAtTheTopMiddle) {
    const SelfiePlan plan = SelfiePlan::make(phone, {}, {});
    EXPECT_EQ(plan.edge, SelfiePlan::Edge::top);
    EXPECT_FALSE(plan.hasCutout);
    EXPECT_EQ(plan.centre, QPointF(200, 28));
    EXPECT_DOUBLE_EQ(plan.cutout, 7);
    EXPECT_DOUBLE_EQ(plan.lensRadius(), 7);
    EXPECT_DOUBLE_EQ(plan.glow, 22.4);
    EXPECT_DOUBLE_EQ(plan.band, 56.4);
    EXPECT_EQ(plan.insets, QMarginsF(12, 56.4, 12, 12));
    EXPECT_NEAR(plan.blackBar, 42.2128, 1e-9);
    EXPECT_NEAR(plan.wordSize, 23.688, 1e-9);
}

// Where the frame draws its product words' ink in the band over the lens: the leftmost and
// rightmost pink column on each side of the lens, or none.
struct WordInk {
    std::optional<std::pair<int, int>> left, right;
};
WordInk wordInkOf(VeltoSelfieFrame& frame) {
    const QImage picture = frame.grab().toImage();
    const SelfiePlan& plan = *frame.plan();
    WordInk ink;
    for (int x = 0; x < picture.width(); ++x) {
        bool pink = false;
        for (int y = 0; y < int(plan.band) && !pink; ++y) {
            const QColor c = picture.pixelColor(x, y);
            pink = c.red() > 150 && c.green() < 130 && c.blue() > 150;
        }
        if (!pink) continue;
        auto& side = x < plan.centre.x() ? ink.left : ink.right;
        side = side ? std::pair(side->first, x) : std::pair(x, x);
    }
    return ink;
}

TEST(SelfieFrame, DrawsItsWordsBesideTheLensAndLeavesOutWhatWouldTouchTheEdge) {
    VirtualTime time;
    AnimationsOff still;
    VeltoSelfieFrame frame(new QLabel("Camera"), true);
    frame.resize(400, 800);
    ASSERT_TRUE(frame.plan());
    const WordInk ink = wordInkOf(frame);
    const SelfiePlan plan = *frame.plan();  // drawn at the new size
    ASSERT_DOUBLE_EQ(plan.centre.x(), 200);
    ASSERT_TRUE(ink.left && ink.right) << "Velto left of the lens, Rorid right of it";
    EXPECT_LE(ink.left->second, plan.centre.x() - 1.05 * plan.glow + 1) << "Velto ends clear of the glow";
    EXPECT_GE(ink.right->first, plan.centre.x() + 1.05 * plan.glow - 1) << "Rorid starts clear of the glow";
    EXPECT_GT(ink.left->first, 8);
    EXPECT_LT(ink.right->second, 400 - 8);

    frame.resize(150, 800);
    const WordInk narrow = wordInkOf(frame);
    EXPECT_FALSE(narrow.left) << "no room for Velto";
    EXPECT_FALSE(narrow.right) << "no room for Rorid";
}

TEST(SelfiePlan, ACircularCutOutAtTheTopTakesTheLens) {
    const SelfiePlan plan = SelfiePlan::make(phone, QMarginsF(0, 24, 0, 0), {{Type::cutout, {180, 10, 40, 40}}});
    EXPECT_TRUE(plan.hasCutout);
    EXPECT_DOUBLE_EQ(plan.cutout, 20);
    EXPECT_DOUBLE_EQ(plan.lensRadius(), 16);
    EXPECT_DOUBLE_EQ(plan.glow, 64);
    EXPECT_DOUBLE_EQ(plan.band, 100);
    EXPECT_DOUBLE_EQ(plan.wordSize, 26);
    EXPECT_DOUBLE_EQ(plan.blackBar, 54);
}

TEST(SelfiePlan, CutOutsThatAreNoCameraHoleArePassedOver) {
    const SelfiePlan standard = SelfiePlan::make(phone, {}, {});
    struct Case {
        const char* what;
        DisplayFeature feature;
    } cases[] = {
        {"a pill", {Type::cutout, {150, 10, 100, 30}}},
        {"too large", {Type::cutout, {170, 0, 60, 60}}},
        {"near the top, far from the middle", {Type::cutout, {20, 10, 20, 20}}},
        {"a fold", {Type::fold, {190, 10, 20, 20}}},
        {"off the screen", {Type::cutout, {190, -40, 20, 20}}},
    };
    for (const Case& c : cases) EXPECT_EQ(SelfiePlan::make(phone, {}, {c.feature}), standard) << c.what;

    const SelfiePlan left = SelfiePlan::make(phone, QMarginsF(0, 20, 0, 0), {{Type::cutout, {10, 390, 20, 20}}});
    EXPECT_EQ(left.edge, SelfiePlan::Edge::left);
    EXPECT_DOUBLE_EQ(left.insets.left(), left.band);
    EXPECT_DOUBLE_EQ(left.insets.top(), 12);
    EXPECT_DOUBLE_EQ(left.blackBar, 20) << "only the top safe area";
}

TEST(SelfieFrame, FollowsTheCameraCountUnlessThePageSays) {
    VirtualTime time;
    VeltoSelfieFrame::cameraClosed();
    EXPECT_EQ(VeltoSelfieFrame::camerasOn().value(), 0);
    VeltoSelfieFrame automatic(new QLabel("Camera"));
    VeltoSelfieFrame never(new QLabel("Scanner"), false);
    automatic.resize(400, 800);
    EXPECT_FALSE(automatic.plan());
    VeltoSelfieFrame::cameraOpened();
    VeltoSelfieFrame::cameraOpened();
    VeltoSelfieFrame::cameraClosed();
    EXPECT_EQ(VeltoSelfieFrame::camerasOn().value(), 1);
    EXPECT_TRUE(automatic.plan());
    EXPECT_FALSE(never.plan()) << "a page that passes false keeps no frame";
    VeltoSelfieFrame::cameraClosed();
    EXPECT_FALSE(automatic.plan());
}

TEST(SelfieFrame, TheStatusBarReturnsOnlyAfterTheLastFrameIsOff) {
    VirtualTime time;
    settleEventLoop();
    ScopedRestore scope(SelfieStatusBar::hooks);
    std::vector<bool> told;
    SelfieStatusBar::hooks.setHidden = [&](bool hidden) { told.push_back(hidden); };
    {
        VeltoSelfieFrame one(new QLabel("a"), true);
        settleEventLoop();
        {
            VeltoSelfieFrame two(new QLabel("b"), true);
            EXPECT_EQ(SelfieStatusBar::held(), 2);
        }
        settleEventLoop();
        EXPECT_TRUE(SelfieStatusBar::hidden());
    }
    settleEventLoop();
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    {
        VeltoSelfieFrame blink(new QLabel("c"), true);
    }
    settleEventLoop();
    EXPECT_EQ(told.size(), 2u) << "on and off within one frame never reaches the platform";
}

TEST(ElectricHole, MovesOnceAnimationsAreTurnedOnAndGoesOnFromWhereItStood) {
    VirtualTime time;
    AnimationsOff still;
    ElectricHole hole(7, 22.4, false);
    hole.resize(58, 58);
    hole.show();
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(hole.clock(), 0) << "shown while animations are off";

    Animations::setEnabled(true);
    time.advance(std::chrono::milliseconds(ElectricHole::loopMs / 4));
    EXPECT_NEAR(hole.clock(), 0.25, 0.01) << "it started with the switch";

    Animations::setEnabled(false);
    time.advance(std::chrono::seconds(3));
    EXPECT_NEAR(hole.clock(), 0.25, 0.01);
    Animations::setEnabled(true);
    time.advance(std::chrono::milliseconds(ElectricHole::loopMs / 4));
    EXPECT_NEAR(hole.clock(), 0.5, 0.01) << "the pause took nothing off the loop";

    hole.hide();
    time.advance(std::chrono::seconds(2));
    hole.show();
    time.advance(std::chrono::milliseconds(ElectricHole::loopMs / 4));
    EXPECT_NEAR(hole.clock(), 0.75, 0.01) << "nor did being hidden";
}

TEST(ElectricHole, StandsStillWithoutAnimationsAndFlickersFourTimesALoop) {
    VirtualTime time;
    AnimationsOff still;
    ElectricHole hole(7, 22.4, false);
    hole.resize(58, 58);
    hole.show();
    time.advance(std::chrono::seconds(2));
    EXPECT_EQ(hole.clock(), 0);
    EXPECT_EQ(ElectricHole::flicker(0), 1.0);
    for (double t : {0.0, 0.25, 0.5, 0.75}) EXPECT_EQ(ElectricHole::flicker(t + 0.08 / 4), 0.2) << t;
}
