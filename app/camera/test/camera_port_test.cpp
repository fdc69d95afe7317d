// The camera port's hand-over between uses, and the screen light's stored values, colour and
// window.
#include "camera/fake/fake_cameras.h"
#include "camera/src/camera_port.h"
#include "camera/src/selfie_light.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace velto {
namespace {

using testing_support::FakeCameras;

// Creating the second camera is enough to take the port from the first: the second is not
// initialised here, yet the first already counts as closed and the second as open.
TEST(CameraPort, ANewCameraTakesTheCameraFromTheOneBefore) {
    FakeCameras cameras;
    CameraPort& port = CameraPort::instance();
    QSignalSpy taken(&port, &CameraPort::taken);
    const int first = port.createCamera(cameras.devices.first(), {});
    waitForTask(port.initialize(first));
    const int second = port.createCamera(cameras.devices.last(), {});
    EXPECT_FALSE(port.isOpen(first));
    EXPECT_TRUE(port.isOpen(second));
    // The signal carries the id of the camera that lost its place. The spy is attached before the
    // second createCamera, since that call is what sends it.
    ASSERT_EQ(taken.count(), 1);
    EXPECT_EQ(taken.first().first().toInt(), first);
    EXPECT_EQ(cameras.live, 1);
    EXPECT_EQ(port.openCount().value(), 1);
    waitForTask(port.dispose(second));
    EXPECT_EQ(cameras.live, 0);
    EXPECT_EQ(port.openCount().value(), 0);
    waitForTask(port.dispose(second));  // a second dispose does nothing
}

TEST(CameraController, ACameraTakenByAnotherUseIsNoLongerInitialised) {
    FakeCameras cameras;
    CameraController controller(cameras.devices.first(), {});
    EXPECT_FALSE(controller.isInitialized());
    waitForTask(controller.initialize());
    EXPECT_TRUE(controller.isInitialized());
    // Creating a camera straight on the shared port turns the controller's isInitialized() false,
    // with no call on the controller itself. The other camera is disposed afterwards because the
    // port outlives this test.
    const int other = CameraPort::instance().createCamera(cameras.devices.last(), {});
    EXPECT_FALSE(controller.isInitialized());
    waitForTask(CameraPort::instance().dispose(other));
}

TEST(SelfieLight, StoredValuesAreHeldToTheirRangesAndAbsentOnesAreTheDefaults) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("prefs.json"));
    EXPECT_EQ(waitForTask(SelfieLight::load(prefs)), (LightSetting{1.0, 1.0, -0.55}));
    prefs.setDouble(SelfieLight::levelKey, 3);
    prefs.setDouble(SelfieLight::lastKey, 0);
    prefs.setDouble(SelfieLight::toneKey, -7);
    // The fields are level, last level and tone. Level 3 comes down to 1, tone -7 comes up to -1
    // and a last level of 0 becomes 0.01. A level of 0 is a valid stored value, as the save below
    // shows, but the last level has a floor above zero.
    EXPECT_EQ(waitForTask(SelfieLight::load(prefs)), (LightSetting{1.0, 0.01, -1.0}));
    waitForTask(SelfieLight::save(prefs, LightSetting{0, 0.4, 0.25}));
    EXPECT_EQ(waitForTask(SelfieLight::load(prefs)), (LightSetting{0, 0.4, 0.25}));
}

TEST(SelfieLight, AFailedWriteStillWritesTheOtherKeysAndSaysSoOnce) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("prefs.json"));
    DebugLineCapture lines;
    // A level that is no number is refused by the preferences: the first of the three writes fails.
    waitForTask(SelfieLight::save(prefs, LightSetting{std::nan(""), 0.4, 0.25}));
    // The refused level leaves no key behind, and its failure does not end the save: the two later
    // writes still land.
    EXPECT_FALSE(prefs.contains(SelfieLight::levelKey));
    EXPECT_EQ(prefs.getDouble(SelfieLight::lastKey), 0.4);
    EXPECT_EQ(prefs.getDouble(SelfieLight::toneKey), 0.25);
    EXPECT_EQ(lines.lines().filter(QStringLiteral("selfie light: ")).size(), 1) << lines.lines().join('\n').toStdString();
}

// The sign of the tone picks the tint, cool above zero and warm below, and its size is the tint's
// share in the mix. Tone 2 is held to 1.
TEST(SelfieLight, TheColourBlendsWhiteTowardsTheTintOfTheTone) {
    EXPECT_EQ(SelfieLight::colour(0).rgba(), SelfieLight::white);
    EXPECT_EQ(SelfieLight::colour(1).rgba(), SelfieLight::cool);
    EXPECT_EQ(SelfieLight::colour(-1).rgba(), SelfieLight::warm);
    EXPECT_EQ(SelfieLight::colour(2), SelfieLight::colour(1));
    const QColor halfWarm = SelfieLight::colour(-0.5);
    EXPECT_EQ(halfWarm.red(), 255);
    // 0x57 is 87, so half way from white the blue is 255 + (87 - 255) * 0.5 = 171.
    EXPECT_EQ(halfWarm.blue(), int(std::lround(255 + (0x57 - 255) * 0.5)));
}

TEST(WhiteBars, TheShownAreaOfAnEllipse) {
    const QSizeF display(400, 300);
    // Wholly inside: pi a b.
    EXPECT_NEAR(WhiteBars::shownArea(display, QRectF(150, 100, 100, 100)), std::numbers::pi * 50 * 50, 1e-6);
    // Covering the display: the display.
    EXPECT_NEAR(WhiteBars::shownArea(display, QRectF(-1000, -1000, 2400, 2300)), 400 * 300, 1e-6);
    EXPECT_EQ(WhiteBars::shownArea(display, QRectF(200, 150, 0, 40)), 0);
}

TEST(WhiteBars, TheWindowForPicturesAndScreensOfSeveralSizes) {
    struct Case {
        QSizeF area;
        QSizeF shown;
        double level;
        double expectedShown;  // the window's area inside the display; < 0: the base ellipse's
    };
    // The window takes the larger of two needs. Around a 360x203 picture the base ellipse has an
    // area of pi / 2 * 360 * 203, about 114794, which is under half of the 360x640 display
    // (115200), so half is expected even at level 0.
    const Case cases[] = {
        {{1280, 720}, {1280, 720}, 0, -1},              // a picture that fills: its base ellipse
        {{1280, 720}, {1280, 720}, 1, 1280 * 720 / 2.0},  // at full level: half the display
        {{360, 640}, {360, 640}, 0, -1},                // its height held to three quarters
        {{360, 640}, {360, 640}, 1, 360 * 640 / 2.0},
        {{360, 640}, {360, 203}, 0, 360 * 640 / 2.0},   // a wide picture on a tall screen
        {{1280, 720}, {200, 100}, 0, 1280 * 720 / 2.0},   // a small picture: half at any level
        {{1280, 720}, {200, 100}, 1, 1280 * 720 / 2.0},
    };
    for (const Case& c : cases) {
        const QRectF window = WhiteBars::hole(c.area, c.shown, c.level);
        EXPECT_NEAR(window.center().x(), c.area.width() / 2, 1e-6);
        EXPECT_NEAR(window.center().y(), c.area.height() / 2, 1e-6);
        const double shown = WhiteBars::shownArea(c.area, window);
        if (c.expectedShown >= 0) {
            // Comparing the ratio with 1 makes the tolerance relative, so it is equally strict for
            // small and large displays.
            EXPECT_NEAR(shown / c.expectedShown, 1.0, 1e-6) << c.area.width() << "x" << c.area.height() << " level " << c.level;
        } else {
            // The base ellipse is sqrt(2) times the picture's sides, which makes it pass through
            // the picture's corners. For 1280x720 the height is first held to 540, giving about
            // 1810 by 764. The floor of 1 keeps the divisors below above zero.
            const double w = std::max(1.0, std::min(c.shown.width(), c.area.width()));
            const double h = std::max(1.0, std::min(c.shown.height(), c.area.height() * 3 / 4));
            EXPECT_NEAR(window.width() / (std::sqrt(2.0) * w), 1.0, 1e-6);
            EXPECT_NEAR(window.height() / (std::sqrt(2.0) * h), 1.0, 1e-6);
        }
    }
}

}  // namespace
}  // namespace velto
