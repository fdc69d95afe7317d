// The countdown selfie and the view-once page as a member meets them, on scripted cameras and
// the virtual clock: the count and its one picture, leaving during the count or the open, the
// camera that does not open and the picture that fails, and the view-once pictures and holds.
#include "camera/fake/fake_cameras.h"
#include "media/src/ui/zoom_picture.h"
#include "screen_probe.h"
#include "selfie/src/no_capture.h"
#include "selfie/src/ui/selfie_countdown_page.h"
#include "selfie/src/ui/selfie_view_page.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/overlays/velto_selfie_frame.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::FakeCameras;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Each test drives the pages through a Navigator while the clock and the cameras are scripted. A
// page runs as a started task, so the test does not block on it: it opens one, waits with a
// ScreenProbe for a state, moves the clock or clicks, and then reads the outcome that the task
// wrote down.
class SelfiePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        cameras = std::make_unique<FakeCameras>();
        // Stored 40 wide and 20 high, to be turned a quarter to stand upright.
        cameras->still = FakeCameras::jpegWithOrientation(QSize(40, 20), 6);
        nav = std::make_unique<Navigator>();
        nav->resize(420, 760);
        nav->show();
        home = new QWidget;
        nav->open(PageRoute::of([this] { return home; }));
    }
    void TearDown() override {
        // The pages go before the drain, so that work they defer while being destroyed still runs
        // inside the test, with the virtual clock in place.
        nav.reset();
        Deferred::drain();
    }

    void takeSelfie() {
        // The lambda is a temporary that is gone once this statement ends, while the coroutine may
        // still be suspended. Captures would live in that temporary, so the fixture is passed as a
        // parameter, which is copied into the coroutine's frame.
        startTask("selfie test", [](SelfiePagesTest* test) -> QCoro::Task<> {
            auto taking = SelfieCountdownPage::take(test->home);
            test->picture = co_await taking;
            test->done = true;
        }(this));
    }
    // Looked up anew on each call because the page comes and goes during a test; null while none
    // is open.
    SelfieCountdownPage* countdown() const { return nav->findChild<SelfieCountdownPage*>(); }
    bool counting() const { return countdown() && countdown()->cameraId().has_value(); }
    // Needs an open page, since countdown() is not checked here; a page without the label gives an
    // empty string.
    QString shownCount() const {
        auto* label = countdown()->findChild<QLabel*>("selfieCount");
        return label ? label->text() : QString();
    }

    VirtualTime time;
    std::unique_ptr<FakeCameras> cameras;
    std::unique_ptr<Navigator> nav;
    QWidget* home = nullptr;
    // Empty both before the task ends and when the page gave no picture, so it says something only
    // once done is true.
    std::optional<QByteArray> picture;
    bool done = false;
};

TEST_F(SelfiePagesTest, TheCountShowsThreeTwoOneAndTakesOnePlainPictureByItself) {
    takeSelfie();
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return counting(); }));
    EXPECT_EQ(NoCapture::count(), 1);
    EXPECT_EQ(VeltoSelfieFrame::camerasOn().value(), 1);
    EXPECT_TRUE(probe.shows("Camera preview"));
    EXPECT_TRUE(probe.shows("It goes the moment it is taken."));
    EXPECT_EQ(cameras->devicesMade, QStringList{"front"});
    EXPECT_EQ(cameras->settingsMade.front().preset, ResolutionPreset::high);
    EXPECT_FALSE(cameras->settingsMade.front().audio);

    // The first reading is taken before the clock moves and one more after each of two ticks: 3 at
    // zero seconds, 2 at one, 1 at two. The picture belongs to the third tick, which comes after
    // the check for files.
    QStringList seen{shownCount()};
    for (int second = 0; second < 2; ++second) {
        time.advance(seconds(1));
        seen << shownCount();
    }
    EXPECT_EQ(seen, (QStringList{"3", "2", "1"}));
    EXPECT_TRUE(cameras->files.isEmpty()) << "nothing is taken before the third tick";
    time.advance(seconds(1));
    ASSERT_TRUE(probe.waitFor([&] { return done; }, seconds(20)));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(cameras->files.size(), 1);
    EXPECT_FALSE(QFile::exists(cameras->files.front())) << "the camera's own file is read and deleted";

    QBuffer buffer(&*picture);
    QImageReader reader(&buffer, "jpeg");
    // The still is stored 40 by 20 with orientation 6. A reader that applied the tag would report
    // 20 by 40 for an unturned picture too, so the tag is ignored and the size read is that of the
    // stored pixels.
    reader.setAutoTransform(false);
    EXPECT_EQ(reader.read().size(), QSize(20, 40)) << "stands upright without the orientation tag";
    EXPECT_EQ(NoCapture::count(), 0);
    EXPECT_TRUE(probe.waitFor([&] { return cameras->live == 0; }));
    EXPECT_EQ(VeltoSelfieFrame::camerasOn().value(), 0);
}

TEST_F(SelfiePagesTest, LeavingDuringTheCountOrTheOpenReleasesTheCameraAndTakesNothing) {
    for (const bool whileOpening : {false, true}) {
        SCOPED_TRACE(whileOpening ? "while the camera opens" : "during the count");
        // Both rounds share one fixture, so the outcome of the first is cleared: a done left true
        // would end the second round's wait at once.
        done = false;
        picture.reset();
        cameras->files.clear();
        cameras->openDelay = whileOpening ? seconds(2) : milliseconds(0);
        takeSelfie();
        ScreenProbe probe(nav.get());
        ASSERT_TRUE(probe.waitFor([&] { return countdown() && (whileOpening ? cameras->made > 0 : counting()); }));
        if (!whileOpening) time.advance(seconds(1));
        ASSERT_TRUE(probe.click("Send nothing", QAccessible::Button));
        ASSERT_TRUE(probe.waitFor([&] { return done; }));
        EXPECT_FALSE(picture.has_value());
        // The condition is never met, so this lets the full six seconds pass and its result is
        // ignored. That is more than the two-second open and the three-second count together, so a
        // camera that opens late or a count that goes on would show in the checks below.
        probe.waitFor([] { return false; }, seconds(6));
        EXPECT_EQ(cameras->live, 0);
        EXPECT_TRUE(cameras->files.isEmpty());
        EXPECT_EQ(NoCapture::count(), 0);
        EXPECT_EQ(VeltoSelfieFrame::camerasOn().value(), 0);
    }
}

TEST_F(SelfiePagesTest, WithoutAFrontCameraTheFirstListedIsUsed) {
    // The external camera is listed before the back one, so the expected id shows that the order
    // of the list decides and not the lens.
    cameras->devices = {{"outside", "Desk camera", CameraLens::external}, {"back", "Back camera", CameraLens::back}};
    takeSelfie();
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return counting(); }));
    EXPECT_EQ(cameras->devicesMade, QStringList{"outside"});
}

TEST_F(SelfiePagesTest, FailuresShowTheirSentenceAndLeaveSendNothingUsable) {
    struct Case {
        const char* name;
        std::function<void(FakeCameras&)> script;
        QString shown;
        seconds after;
    };
    // The first two fail while the camera opens, before any count; the last two open well and fail
    // when the count has run out.
    const std::vector<Case> cases{
        {"no camera", [](FakeCameras& c) { c.devices.clear(); }, "The camera did not open: No camera on this device.", seconds(0)},
        {"the open fails", [](FakeCameras& c) { c.openFailure = "The camera is in use."; },
         "The camera did not open: The camera is in use.", seconds(0)},
        {"the picture fails", [](FakeCameras& c) { c.pictureFailure = "The shutter jammed."; },
         "The picture was not taken: The shutter jammed.", seconds(3)},
        {"the picture is no JPEG", [](FakeCameras& c) { c.still = "not a picture"; },
         "The picture was not taken: ", seconds(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning alone would build the new cameras before deleting the old, and two sets would
        // exist for a moment.
        cameras.reset();  // the old cameras step aside before the new ones take their place
        cameras = std::make_unique<FakeCameras>();
        cameras->still = FakeCameras::jpegWithOrientation(QSize(40, 20), 1);
        c.script(*cameras);
        done = false;
        takeSelfie();
        ScreenProbe probe(nav.get());
        ASSERT_TRUE(probe.waitFor([&] { return countdown() && countdown()->error(); }, seconds(20)));
        EXPECT_TRUE(countdown()->error()->startsWith(c.shown)) << countdown()->error()->toStdString();
        EXPECT_TRUE(probe.shows(*countdown()->error()));
        EXPECT_TRUE(probe.widget("Send nothing")->isEnabled());
        ASSERT_TRUE(probe.click("Send nothing", QAccessible::Button));
        ASSERT_TRUE(probe.waitFor([&] { return done; }));
        EXPECT_FALSE(picture.has_value());
        EXPECT_EQ(NoCapture::count(), 0);
        EXPECT_TRUE(probe.waitFor([&] { return cameras->live == 0; }));
    }
}

TEST_F(SelfiePagesTest, OnThisComputersOwnCamerasAPageWithoutACameraSaysSo) {
    cameras.reset();
    takeSelfie();
    ScreenProbe probe(nav.get());
    // What this computer has decides the outcome, so an error and a running count both end the
    // wait; the second leads to a skip.
    ASSERT_TRUE(probe.waitFor([&] { return countdown() && (countdown()->error() || counting()); }, seconds(20)));
    if (counting()) GTEST_SKIP() << "this computer has a camera";
    EXPECT_TRUE(countdown()->error()->startsWith("The camera did not open: "));
    probe.press(Qt::Key_Escape);
    EXPECT_TRUE(probe.waitFor([&] { return done; }));
}

// The view-once page.
TEST_F(SelfiePagesTest, ViewOnceLaysOutItsPicturesAndHoldsCaptureOffWhileOpen) {
    const QByteArray theirs = FakeCameras::jpegWithOrientation(QSize(30, 40), 1);
    const QByteArray yours = FakeCameras::jpegWithOrientation(QSize(40, 30), 1);
    struct Case {
        const char* name;
        QSize screen;
        bool both;
        bool closeWithEscape;
    };
    // Only a screen wider than high puts the two side by side: 900 by 500 does, while 420 by 760
    // and 600 by 600 place Them above You, the square because 600 is not greater than 600.
    for (const Case& c : {Case{"one picture", {420, 760}, false, false}, Case{"both, wide", {900, 500}, true, true},
                          Case{"both, tall", {420, 760}, true, false}, Case{"both, square", {600, 600}, true, true}}) {
        SCOPED_TRACE(c.name);
        nav->resize(c.screen);
        bool closed = false;
        std::optional<QByteArray> second;
        if (c.both) second = yours;
        startTask("view once test", [](QWidget* home, QByteArray theirs, std::optional<QByteArray> second,
                                       bool* closed) -> QCoro::Task<> {
            auto showing = SelfieViewPage::show(home, theirs, second);
            co_await showing;
            *closed = true;
        }(home, theirs, second, &closed));
        ScreenProbe probe(nav.get());
        ASSERT_TRUE(probe.waitFor([&] { return nav->findChild<SelfieViewPage*>() != nullptr && probe.shows("Close"); }));
        EXPECT_EQ(NoCapture::count(), 1);
        if (!c.both) {
            EXPECT_TRUE(probe.shows("Seen once: gone from this device when you close it."));
            EXPECT_FALSE(probe.shows("Them"));
            EXPECT_FALSE(probe.shows("You"));
        } else {
            EXPECT_TRUE(probe.shows("Theirs is gone from this device when you close it; yours stays."));
            QWidget* them = probe.widget("Them");
            QWidget* you = probe.widget("You");
            ASSERT_TRUE(them && you);
            // The labels may have different parents, so both corners are mapped into the
            // navigator's coordinates before they are compared.
            const QPoint themAt = them->mapTo(nav.get(), QPoint(0, 0));
            const QPoint youAt = you->mapTo(nav.get(), QPoint(0, 0));
            if (c.screen.width() > c.screen.height()) {
                EXPECT_LT(themAt.x(), youAt.x());
            } else {
                EXPECT_LT(themAt.y(), youAt.y());
            }
        }
        if (c.closeWithEscape) {
            nav->findChild<SelfieViewPage*>()->setFocus();
            probe.press(Qt::Key_Escape);
        } else {
            ASSERT_TRUE(probe.click("Close", QAccessible::Button));
        }
        ASSERT_TRUE(probe.waitFor([&] { return closed; }));
        EXPECT_EQ(NoCapture::count(), 0);
    }
}

TEST_F(SelfiePagesTest, TheWheelAndAPinchZoomAViewOncePictureSixTimesAtMost) {
    bool closed = false;
    startTask("view once zoom test", [](QWidget* home, bool* closed) -> QCoro::Task<> {
        auto showing = SelfieViewPage::show(home, FakeCameras::jpegWithOrientation(QSize(30, 40), 1));
        co_await showing;
        *closed = true;
    }(home, &closed));
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return nav->findChild<ZoomPicture*>() != nullptr; }));
    auto* picture = nav->findChild<ZoomPicture*>();
    const QPoint middle = picture->rect().center();
    // A wheel notch counts 120 in Qt, so each event is four notches and the loop turns eighty, far
    // past what the limit lets through.
    for (int i = 0; i < 20; ++i) {
        QWheelEvent wheel(middle, picture->mapToGlobal(middle), {}, QPoint(0, 480), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(picture, &wheel);
    }
    EXPECT_DOUBLE_EQ(picture->transformation().m11(), 6.0);

    // Back to no zoom; otherwise the 6 left by the wheel would satisfy the pinch check by itself.
    picture->setTransformation(QTransform());
    static QPointingDevice* screen = QTest::createTouchDevice();
    // The temporary that touchEvent returns sends its points when the statement ends, so each line
    // is one event with both fingers. They start 20 apart and end 300 apart, a factor of 15 that
    // has to be held to 6.
    QTest::touchEvent(picture, screen).press(0, middle - QPoint(10, 0)).press(1, middle + QPoint(10, 0));
    QTest::touchEvent(picture, screen).move(0, middle - QPoint(150, 0)).move(1, middle + QPoint(150, 0));
    QTest::touchEvent(picture, screen).release(0, middle - QPoint(150, 0)).release(1, middle + QPoint(150, 0));
    EXPECT_DOUBLE_EQ(picture->transformation().m11(), 6.0) << "fifteen times apart still zooms six times";
    ASSERT_TRUE(probe.click("Close", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return closed; }));
}

}  // namespace
}  // namespace velto
