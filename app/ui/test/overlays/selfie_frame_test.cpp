// The selfie frame: its plan for screens without and with a cut-out, the count of open
// cameras, the status-bar hold of several frames, and the still lens without animations.
#include "toolkit/src/animations.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/overlays/electric_hole.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include <QLabel>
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
    EXPECT_DOUBLE_EQ(2.6 * plan.glow, 58.24);
    EXPECT_DOUBLE_EQ(plan.band, 56.4);
    EXPECT_EQ(plan.insets, QMarginsF(12, 56.4, 12, 12));
    EXPECT_NEAR(plan.blackBar, 42.2128, 1e-9);
    EXPECT_NEAR(plan.wordSize, 23.688, 1e-9);
    EXPECT_NEAR(1.05 * plan.glow, 23.52, 1e-9) << "the words' inner ends";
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
    SelfieStatusBar::HooksScope scope;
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
