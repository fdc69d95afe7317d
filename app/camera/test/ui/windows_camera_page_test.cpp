// The camera page as a member meets it, on scripted cameras: a photo and a video handed back
// from the camera folder, the stop question, quick camera switches, a failing microphone, no
// camera or one that cannot open, leaving while it opens, the QR scanner giving the camera up,
// and the screen light remembered.
#include "camera/fake/fake_cameras.h"
#include "camera/src/ui/camera_light.h"
#include "camera/src/ui/camera_preview.h"
#include "camera/src/ui/camera_shutter.h"
#include "camera/src/ui/countdown_overlay.h"
#include "camera/src/ui/windows_camera_page.h"
#include "platform/src/app_folders.h"
#include "platform/src/preferences.h"
#include "qr_scan/src/ui/qr_scan_view.h"
#include "screen_probe.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/url_opener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::FakeCameras;
using std::chrono::milliseconds;
using std::chrono::seconds;

const QString noMicrophone = QStringLiteral("No microphone could be opened: videos will have no sound.");

// A one-second MP4 that ffmpeg makes once per run.
QByteArray tinyMp4() {
    // The static runs the lambda on the first call and keeps the bytes, so later calls start no
    // process. The file is read into memory before the temporary folder goes away with the lambda.
    // If it cannot be opened, a short non-empty text stands in for the video, and comparisons of a
    // kept file with tinyMp4() still compare like with like.
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath("tiny.mp4");
        QProcess::execute("ffmpeg", {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "1",
                                     "-pix_fmt", "yuv420p", path});
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("not made");
    }();
    return bytes;
}

// Runs the page inside a real Navigator with scripted cameras and a virtual clock. A test calls
// open(), drives the page through a ScreenProbe or page(), then waits for done and reads result.
class CameraPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The preferences are shared by the whole process. Without this a light saved by one test
        // would be loaded by the next, and the first-use values expected below would depend on the
        // order of the tests.
        for (const QString& key : {SelfieLight::levelKey, SelfieLight::lastKey, SelfieLight::toneKey})
            Preferences::instance().remove(key);
        cameras.video = tinyMp4();
        nav = std::make_unique<Navigator>();
        nav->resize(420, 760);
        nav->show();
        home = new QWidget;
        nav->open(PageRoute::of([this] { return home; }));
    }
    void TearDown() override {
        // The pages go first, then the work they put off is run while the fake cameras and the
        // virtual clock still exist, since members are destroyed after TearDown.
        nav.reset();
        Deferred::drain();
    }

    // Starts the capture and returns at once; the outcome arrives later in result and done. An
    // empty result is a valid answer, meaning the page closed without a file, so done is what
    // tells an ended capture from a running one. Both are cleared here so that a test can open the
    // page several times.
    void open(bool video = false, std::optional<milliseconds> longest = std::nullopt) {
        done = false;
        result.reset();
        // The test and the options are passed as parameters, not captured. A coroutine's frame
        // keeps its parameters, while captures live in the lambda object, which is gone after this
        // statement although the task is still suspended.
        startTask("camera test", [](CameraPageTest* test, bool video, std::optional<milliseconds> longest) -> QCoro::Task<> {
            auto capturing = captureWithCamera(test->home, video, longest);
            // The result is stored before done is set, so a wait that ends on done finds it in
            // place.
            test->result = co_await capturing;
            test->done = true;
        }(this, video, longest));
    }
    // Null when no camera page is in the navigator, which is why live() tests it before asking for
    // the camera.
    WindowsCameraPage* page() const { return nav->findChild<WindowsCameraPage*>(); }
    bool live() const { return page() && page()->cameraId().has_value(); }

    // A tap on the page's record button, and the page recording.
    ::testing::AssertionResult startRecording(ScreenProbe& probe) const {
        // Expects the page to be open already, because the wait below uses page() unchecked;
        // callers wait for live() first. The failure text names the step that went wrong, which a
        // bare bool would lose.
        if (!probe.click("Start recording", QAccessible::Button)) return ::testing::AssertionFailure() << "no Start recording";
        if (!probe.waitFor([&] { return page()->recording(); })) return ::testing::AssertionFailure() << "not recording";
        return ::testing::AssertionSuccess();
    }
    // A recording started and stopped, and the page asking whether to save it.
    ::testing::AssertionResult recordUntilAsked(ScreenProbe& probe) const {
        if (auto started = startRecording(probe); !started) return started;
        if (!probe.click("Stop recording", QAccessible::Button)) return ::testing::AssertionFailure() << "no Stop recording";
        // Stop recording does not end the recording by itself: the Save button belongs to the
        // question, and the recording goes on until it is answered or the longest length runs out.
        if (!probe.waitFor([&] { return probe.shows("Save"); })) return ::testing::AssertionFailure() << "no Save question";
        return ::testing::AssertionSuccess();
    }

    // Members are destroyed from the last to the first, so the clock and the fake cameras outlive
    // the navigator even if TearDown did not reset it.
    VirtualTime time;
    FakeCameras cameras;
    std::unique_ptr<Navigator> nav;
    QWidget* home = nullptr;
    std::optional<CapturedFile> result;
    bool done = false;
};

TEST_F(CameraPageTest, APhotoComesBackAsAJpegInTheCameraFolder) {
    open();
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return live(); }));
    EXPECT_TRUE(probe.shows("Camera preview"));
    EXPECT_TRUE(probe.shows("Front camera"));  // two cameras: the title names the open one
    EXPECT_TRUE(probe.shows("Switch to Back camera"));
    ASSERT_TRUE(probe.click("Take photo", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->mimeType, "image/jpeg");
    EXPECT_TRUE(result->path.endsWith(".jpg"));
    EXPECT_EQ(QFileInfo(result->path).absolutePath(), QDir(AppFolders::temporaryChild("camera")).absolutePath());
    QFile kept(result->path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), cameras.still);
    EXPECT_FALSE(QFile::exists(cameras.files.last())) << "moved, not copied";
    // The file may be handed back before the camera is released, so the release is waited for
    // instead of checked at once.
    ASSERT_TRUE(probe.waitFor([&] { return cameras.live == 0; }));
    // Photo mode opens the camera without sound, so taking a photo does not ask for the
    // microphone.
    EXPECT_FALSE(cameras.settingsMade.front().audio);
    EXPECT_EQ(cameras.settingsMade.front().preset, ResolutionPreset::veryHigh);
}

TEST_F(CameraPageTest, AVideoWithALongestLengthStopsByItselfAndComesBackAsAnMp4) {
    open(true, seconds(10));
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return live(); }));
    EXPECT_TRUE(cameras.settingsMade.back().audio);
    ASSERT_TRUE(startRecording(probe));
    EXPECT_TRUE(probe.shows("Stop recording"));
    EXPECT_FALSE(probe.widget("Switch to Back camera")->isEnabled());
    // A condition that stays false makes the wait run its full span, which is how these tests let
    // a stretch of time pass. The returned false is expected and ignored.
    probe.waitFor([] { return false; }, seconds(5));
    EXPECT_FALSE(done);
    // Five seconds in, the clock must still be under ten seconds; the prefix accepts 00:00 to
    // 00:09, so the check does not hang on the exact second.
    EXPECT_TRUE(page()->clockText().startsWith("00:0"));
    // Five seconds have passed and up to six more are allowed, so the limit of ten falls inside
    // this wait. Nothing is tapped: the length timer stops the recording, and the video is kept
    // without the stop question.
    ASSERT_TRUE(probe.waitFor([&] { return done; }, seconds(6)));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->mimeType, "video/mp4");
    EXPECT_TRUE(result->path.endsWith(".mp4"));
    QFile kept(result->path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), tinyMp4());
}

TEST_F(CameraPageTest, TheStopQuestionDismissedKeepsRecordingAndDiscardDeletesTheFile) {
    open(true);
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return live(); }));
    ASSERT_TRUE(startRecording(probe));

    // Closing while recording asks instead of leaving; tapping outside keeps recording.
    ASSERT_TRUE(probe.click("Close the camera"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Discard"); }));
    page()->leave();  // a second attempt while the question is up asks nothing more
    // One pop has to be enough to clear the question. Had the second leave() stacked another one,
    // Discard would still be showing and the next wait would fail.
    nav->pop();
    ASSERT_TRUE(probe.waitFor([&] { return !probe.shows("Discard"); }));
    // Gives a wrongly triggered stop or close time to happen before the page is checked.
    probe.waitFor([] { return false; }, milliseconds(200));
    EXPECT_TRUE(page()->recording());
    EXPECT_FALSE(done);

    ASSERT_TRUE(probe.click("Stop recording", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Discard"); }));
    ASSERT_TRUE(probe.click("Discard"));
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    EXPECT_FALSE(result.has_value());
    ASSERT_FALSE(cameras.files.isEmpty());
    // An empty result alone would also fit a file left behind, so the camera's own file is checked
    // to be gone from the disk.
    EXPECT_FALSE(QFile::exists(cameras.files.last()));
}

TEST_F(CameraPageTest, ARecordingCutShortHandsOnWhatItKeptAndSaysSoWhileAFailedStopStays) {
    const QString cutShort = QStringLiteral("The recording stopped early and kept what was written: No space left on device");
    // The scripted reason becomes the end of the sentence in cutShort. A recording cut short still
    // yields a file, so the capture completes with it as after an ordinary save, and the notice is
    // the sign of the early end.
    cameras.cutShort = "No space left on device";
    open(true);
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return live(); }));
    ASSERT_TRUE(recordUntilAsked(probe));
    ASSERT_TRUE(probe.click("Save"));
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->mimeType, "video/mp4");
    EXPECT_EQ(QFileInfo(result->path).absolutePath(), QDir(AppFolders::temporaryChild("camera")).absolutePath());
    QFile kept(result->path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), tinyMp4());
    EXPECT_TRUE(NotificationBar::showing(cutShort));

    // A stop that kept nothing says the recording could not be kept, and the page stays.
    cameras.cutShort.reset();
    cameras.stopFailure = "The encoder gave up.";
    open(true);
    ASSERT_TRUE(probe.waitFor([&] { return live(); }));
    ASSERT_TRUE(recordUntilAsked(probe));
    ASSERT_TRUE(probe.click("Save"));
    ASSERT_TRUE(probe.waitFor([] { return NotificationBar::showing("The recording could not be kept: The encoder gave up."); }));
    // With no file there is nothing to hand back, so the capture stays pending, and the page is no
    // longer in its recording state.
    EXPECT_FALSE(done);
    EXPECT_FALSE(page()->recording());
}

TEST_F(CameraPageTest, TheLengthRunningOutWhileTheQuestionIsUpClosesItAndKeepsTheVideo) {
    open(true, seconds(3));
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return live(); }));
    // The question is up well within the three seconds, and the length timer keeps running behind
    // it. When it fires it answers for the member: the question closes and the video is kept.
    ASSERT_TRUE(recordUntilAsked(probe));
    ASSERT_TRUE(probe.waitFor([&] { return done; }, seconds(5)));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->mimeType, "video/mp4");
    EXPECT_FALSE(probe.shows("Save"));
    // One route left means that both the question and the camera page are gone and the home page
    // is on top.
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(CameraPageTest, EveryBackWayAsksTheStopQuestionWhileRecordingAndLeavesOtherwise) {
    // Key_unknown is a marker in this table and is not sent as a key: attempt() turns it into
    // maybePop(), the navigator's own way back.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } ways[] = {{"Escape", Qt::Key_Escape, {}}, {"Alt+Left", Qt::Key_Left, Qt::AltModifier},
                {"Back key", Qt::Key_Back, {}}, {"back gesture", Qt::Key_unknown, {}}};
    ScreenProbe probe(nav.get());
    const auto attempt = [&](const auto& way) {
        if (way.key == Qt::Key_unknown) nav->maybePop();
        else QTest::keyClick(page(), way.key, way.modifiers);
    };
    // Each way is tried twice: while recording, where it must bring up the question and leave the
    // page in place, and while idle, where it must close the page with no file.
    for (const auto& way : ways) {
        open(true);
        ASSERT_TRUE(probe.waitFor([&] { return live(); })) << way.name;
        ASSERT_TRUE(startRecording(probe)) << way.name;
        attempt(way);
        ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Discard"); })) << way.name;
        EXPECT_TRUE(page() && page()->recording()) << way.name << ": the page stays";
        EXPECT_FALSE(done) << way.name;
        ASSERT_TRUE(probe.click("Discard"));
        ASSERT_TRUE(probe.waitFor([&] { return done; })) << way.name;

        open(true);
        ASSERT_TRUE(probe.waitFor([&] { return live(); })) << way.name;
        attempt(way);
        ASSERT_TRUE(probe.waitFor([&] { return done; })) << way.name << ": nothing records, so it leaves";
        EXPECT_FALSE(result.has_value()) << way.name;
        // The next way starts from a released camera, so a camera left open by one way is reported
        // under that way's name.
        ASSERT_TRUE(probe.waitFor([&] { return cameras.live == 0; })) << way.name;
    }
}

TEST_F(CameraPageTest, TheLengthRunningOutClosesTheQuestionItselfThoughAnotherRouteLiesOverIt) {
    // Another minute than the test before's, so its kept video is not named as that one's.
    time.advance(std::chrono::minutes(1));
    open(true, seconds(3));
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return live(); }));
    ASSERT_TRUE(recordUntilAsked(probe));
    // Home, camera page and question make three routes, and the label makes four. When the length
    // runs out the two in the middle must go, leaving two. Popping the top route would remove the
    // label instead and leave the question behind.
    const int withQuestion = nav->depth();
    // The pointer turns null if the label is deleted, so the check at the end really tells whether
    // that route survived.
    QPointer<QWidget> over;
    nav->open(PageRoute::of([&over] { return over = new QLabel("Over the question"); }));
    ASSERT_EQ(nav->depth(), withQuestion + 1);
    ASSERT_TRUE(probe.waitFor([&] { return done; }, seconds(5)));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->mimeType, "video/mp4");
    EXPECT_TRUE(over) << "the route over the question stays";
    EXPECT_EQ(nav->depth(), 2) << "the first page and the one over the question";
    EXPECT_FALSE(probe.shows("Save")) << "no stop question is left";
}

TEST_F(CameraPageTest, TwoQuickSwitchesLeaveOnlyTheLastChosenCameraOpen) {
    // The delay keeps a camera opening long enough for the second switch to arrive before the
    // first has finished.
    cameras.openDelay = milliseconds(300);
    open();
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return live(); }));
    // The second switch comes while the camera of the first is still opening.
    page()->switchCamera();
    page()->switchCamera();
    ASSERT_TRUE(probe.waitFor([&] { return live(); }));
    // Longer than the opening delay, so an opening that was overtaken but still completed would
    // show up in the counts below.
    probe.waitFor([] { return false; }, milliseconds(500));
    // Three cameras are made: the opening one and one for each switch. With two devices the
    // switches go front, back, front. mostLive is the highest number open at once, so 1 shows that
    // each camera was released before the next was made, which the final count could not show.
    EXPECT_EQ(cameras.made, 3);
    EXPECT_EQ(cameras.live, 1);
    EXPECT_EQ(cameras.mostLive, 1);
    EXPECT_EQ(cameras.devicesMade, QStringList({"front", "back", "front"}));
    EXPECT_TRUE(probe.shows("Front camera"));
    EXPECT_TRUE(probe.shows("Switch to Back camera"));
}

TEST_F(CameraPageTest, AFailingMicrophoneOpensWithoutSoundAndIsTriedAgainOnTheNextVideoMode) {
    cameras.microphoneFails = true;
    open(true);
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return live(); }));
    EXPECT_TRUE(NotificationBar::showing(noMicrophone));
    // The first attempt asks for sound and fails, the second opens the same camera without it. A
    // missing microphone thus costs the sound and a notice, but not the picture.
    ASSERT_EQ(cameras.settingsMade.size(), 2u);
    EXPECT_TRUE(cameras.settingsMade[0].audio);
    EXPECT_FALSE(cameras.settingsMade[1].audio);

    ASSERT_TRUE(probe.click("Photo"));
    // live() alone could be true for the camera of the mode before, so the mode is part of the
    // condition.
    ASSERT_TRUE(probe.waitFor([&] { return live() && !page()->videoMode(); }));
    EXPECT_FALSE(cameras.settingsMade.back().audio);
    ASSERT_TRUE(probe.click("Video"));
    ASSERT_TRUE(probe.waitFor([&] { return live() && page()->videoMode(); }));
    // Two attempts for the first video mode, one for photo and two more for video make five. The
    // failure is not remembered across modes, so a microphone plugged in meanwhile would be found.
    ASSERT_EQ(cameras.settingsMade.size(), 5u);
    EXPECT_TRUE(cameras.settingsMade[3].audio) << "the microphone is tried again";
    EXPECT_FALSE(cameras.settingsMade[4].audio);
}

TEST_F(CameraPageTest, NoCameraShowsTheNoticeWithoutABarAndTryAgainListsTheCamerasAgain) {
    cameras.devices.clear();
    open();
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("No camera found"); }));
    EXPECT_FALSE(probe.shows("Take photo"));
    EXPECT_FALSE(probe.shows("Photo"));
    // The camera appears after the notice is up, so Try again can succeed only by listing the
    // devices afresh.
    cameras.devices = {{"usb", "USB camera", CameraLens::external}};
    ASSERT_TRUE(probe.click("Try again"));
    ASSERT_TRUE(probe.waitFor([&] { return live(); }));
    EXPECT_TRUE(probe.shows("Camera"));  // one camera: no name and no switch
    EXPECT_FALSE(probe.shows("Switch to USB camera"));
}

TEST_F(CameraPageTest, ACameraThatCannotOpenSaysWhyAndLeavesNothingOpen) {
    // The replaced opener would accept any address, so the refusal below comes from the check made
    // before it is called. The hooks are put back when the test ends.
    ScopedRestore opener(UrlOpener::hooks, [](auto& hooks) { hooks.opener = [](const QUrl&) { return true; }; });
    cameras.openFailure = "Device busy";
    open();
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("The camera could not be opened"); }));
    EXPECT_TRUE(page()->openError()->startsWith("Device busy"));
    // A camera that failed to open must also be released, or the next attempt would find it still
    // held.
    EXPECT_EQ(cameras.live, 0);
    // Only web, map, mail, phone and text addresses are opened: the settings address is refused.
    ASSERT_TRUE(probe.click("Camera privacy settings"));
    EXPECT_TRUE(NotificationBar::showing("Could not open ms-settings:privacy-webcam"));
    // The failure is lifted and the same page tries again, which shows that an error does not
    // leave it stuck.
    cameras.openFailure.reset();
    ASSERT_TRUE(probe.click("Try again"));
    ASSERT_TRUE(probe.waitFor([&] { return live(); }));
}

TEST_F(CameraPageTest, LeavingWhileTheCameraOpensLeavesNoCameraOpen) {
    cameras.openDelay = seconds(1);
    open();
    ScreenProbe probe(nav.get());
    // Waits until the camera has been made but not until it is live, so the page is closed in the
    // middle of the one-second opening.
    ASSERT_TRUE(probe.waitFor([&] { return cameras.made == 1; }));
    ASSERT_TRUE(probe.click("Close the camera"));
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    EXPECT_FALSE(result.has_value());
    // Runs past the end of the opening, the moment at which a camera nobody waits for any more
    // could come alive. Both the fake's count and the port's own must then be zero.
    probe.waitFor([] { return false; }, seconds(2));
    EXPECT_EQ(cameras.live, 0);
    EXPECT_EQ(CameraPort::instance().openCount().value(), 0);
}

TEST_F(CameraPageTest, TheScannerAndTheCameraPageNeverHoldTheCameraAtOnce) {
    auto* scannerPage = new QWidget;
    auto* column = new QVBoxLayout(scannerPage);
    column->addWidget(new QrScanView([](const QString&) {}, scannerPage));
    nav->open(PageRoute::of([scannerPage] { return scannerPage; }));
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return QrScanView::open().back()->holdsCamera(); }));
    open();
    ASSERT_TRUE(probe.waitFor([&] { return live(); }));
    // Time for the scanner to try to take the camera back while the page is using it; the checks
    // below show that it does not.
    probe.waitFor([] { return false; }, milliseconds(100));
    EXPECT_EQ(cameras.mostLive, 1);
    EXPECT_FALSE(QrScanView::open().back()->holdsCamera());
    nav->pop();
    // Nothing tells the scanner to start again: closing the camera page is enough for it to take
    // the camera back.
    ASSERT_TRUE(probe.waitFor([&] { return QrScanView::open().back()->holdsCamera(); }));
    EXPECT_EQ(cameras.mostLive, 1);
}

TEST_F(CameraPageTest, TheLightIsSavedAfterItsPauseAndComesBackAtTheNextOpening) {
    open();
    ScreenProbe probe(nav.get());
    // The stored light arrives separately from the camera. The page starts with level 0, so
    // waiting for 1.0 shows that the loading is over.
    ASSERT_TRUE(probe.waitFor([&] { return live() && page()->light().level == 1.0; }));
    EXPECT_EQ(page()->light().tone, -0.55);  // first use: full and warm
    ASSERT_TRUE(probe.click("Turn the light off"));
    EXPECT_EQ(page()->light().level, 0);
    // At 300 ms nothing is written yet and at 500 ms it is, so the pause before a save ends
    // between the two. A slider being dragged therefore does not write at each move.
    probe.waitFor([] { return false; }, milliseconds(300));
    EXPECT_FALSE(Preferences::instance().contains(SelfieLight::levelKey));
    probe.waitFor([] { return false; }, milliseconds(200));
    EXPECT_EQ(Preferences::instance().getDouble(SelfieLight::levelKey), 0.0);

    // Turned on again, it comes back at its level; a change just before closing is still kept.
    ASSERT_TRUE(probe.click("Light: the screen white around the picture"));
    EXPECT_EQ(page()->light().level, 1.0);
    page()->setLightTone(0.3);
    page()->setLightLevel(0);
    // Turning the light off leaves lastLevel at 1.0, the level it returns to when it is turned on
    // again.
    EXPECT_EQ(page()->light().lastLevel, 1.0);
    ASSERT_TRUE(probe.click("Close the camera"));
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    // The page closed before the pause was over, so the save is made on closing and finishes in
    // the deferred work run here.
    Deferred::drain();
    EXPECT_EQ(Preferences::instance().getDouble(SelfieLight::toneKey), 0.3);

    open();
    ASSERT_TRUE(probe.waitFor([&] { return live(); }));
    // Lets the stored light arrive. Level 0 is also the value the page starts with, so the tone of
    // 0.3 on the second check is what proves that the loading happened.
    probe.waitFor([] { return false; }, milliseconds(50));
    EXPECT_EQ(page()->light().level, 0) << "turned off, it stays off";
    EXPECT_EQ(page()->light().tone, 0.3);
}

TEST(LightSliderTest, ItsWordsByModeAndTheFlashlightSwitchIsFullyOnOrOff) {
    const struct {
        double level;
        bool flashlight;
        int steps;
        QString words;
    } words[] = {
        {0, false, 1, "Selfie light off"},  {0.404, false, 1, "Selfie light 40%"}, {0, true, 1, "Flashlight off"},
        {0.3, true, 1, "Flashlight on"},     {0.5, true, 4, "Flashlight 2 of 4"},  {1, true, 4, "Flashlight 4 of 4"},
    };
    // With one step the flashlight is a plain switch, so 0.3 reads as on. With four steps the
    // level is counted in quarters, and 0.5 gives 2 of 4. The selfie light rounds to whole
    // percent: 0.404 reads 40%.
    for (const auto& c : words) EXPECT_EQ(LightSlider::levelText(c.level, c.flashlight, c.steps), c.words) << c.level;

    std::vector<double> told;
    // The callback needs the slider it belongs to, which does not exist until the constructor
    // returns, so it goes through this pointer, set before any value is moved. It hands the level
    // straight back through setLight, as an owner that keeps the value would.
    LightSlider* slider = nullptr;
    LightSlider torch(0, [&](double level) {
        told.push_back(level);
        slider->setLight(level, 0);
    }, 0, {});
    slider = &torch;
    torch.setFlashlight(1);
    const auto flashlightOf = [](LightSlider& light) {
        for (QSlider* each : light.findChildren<QSlider*>())
            if (each->accessibleName() == "Flashlight") return each;
        // The cast gives both returns the same type; a bare nullptr would stop the lambda's return
        // type from being deduced.
        return static_cast<QSlider*>(nullptr);
    };
    QSlider* track = flashlightOf(torch);
    ASSERT_TRUE(track) << "named Flashlight";
    // Plays one drag from press to release and returns the levels reported during it. The list is
    // cleared for each drag, but the light keeps its state, so every drag starts from where the
    // one before ended: off, then on, then on again.
    const auto drag = [&](std::initializer_list<double> shares) {
        told.clear();
        track->setSliderDown(true);
        for (double share : shares) track->setValue(int(std::lround(share * track->maximum())));
        track->setSliderDown(false);
        return told;
    };
    EXPECT_EQ(drag({0.3, 0.6}), std::vector<double>{1.0}) << "off, any value turns it fully on, once";
    EXPECT_EQ(drag({0.99, 1.0}), (std::vector<double>{0.0, 1.0})) << "on, it stays on only at the end";
    // The light is on from the drag before. The move to 0.5 turns it off, and the move to 0.0
    // changes nothing more, so one report is expected.
    EXPECT_EQ(drag({0.5, 0.0}), (std::vector<double>{0.0})) << "and goes off once anywhere else";

    LightSlider stepped(0, [&](double level) { told.push_back(level); }, 0, {});
    stepped.setFlashlight(4);
    QSlider* steps = flashlightOf(stepped);
    ASSERT_TRUE(steps);
    told.clear();
    steps->setValue(2);
    // Here the value set is a step number: step 2 of 4 is reported as 0.5 at once, with no press
    // or release around it.
    EXPECT_EQ(told, std::vector<double>{0.5}) << "steps pass every moved value";
}

TEST(CountdownOverlayTest, ItSaysTheSecondsAndOnlyAStoppableOneTakesTaps) {
    int stops = 0;
    CountdownOverlay stoppable(3, [&] { ++stops; });
    CountdownOverlay plain(3);
    for (CountdownOverlay* overlay : {&stoppable, &plain}) overlay->resize(360, 400);
    EXPECT_EQ(stoppable.accessibleName(), "Recording starts in 3");
    EXPECT_EQ(stoppable.accessibleDescription(), "Tap to stop the countdown");
    EXPECT_TRUE(plain.accessibleDescription().isEmpty());
    EXPECT_TRUE(plain.testAttribute(Qt::WA_TransparentForMouseEvents)) << "touches go through";
    EXPECT_FALSE(stoppable.testAttribute(Qt::WA_TransparentForMouseEvents));

    const auto drawn = [](CountdownOverlay& overlay) {
        QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Drawing the children without the window background leaves unpainted places transparent,
        // so the alpha values below tell what the overlay itself covers.
        overlay.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    };
    const QImage three = drawn(stoppable);
    EXPECT_GT(qAlpha(three.pixel(180 - 70, 200)), 0) << "the disc";
    EXPECT_EQ(qAlpha(three.pixel(5, 5)), 0) << "the picture shows around it";
    // Both overlays show the same number at the same size, so a difference in this strip comes
    // from the hint that the plain one lacks.
    EXPECT_NE(three.copy(0, 290, 360, 60), drawn(plain).copy(0, 290, 360, 60)) << "the hint under the disc";
    stoppable.setSeconds(2);
    EXPECT_EQ(stoppable.accessibleName(), "Recording starts in 2");
    EXPECT_NE(drawn(stoppable), three) << "the new number replaces the old";

    QTest::mouseClick(&stoppable, Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(stops, 1) << "a tap anywhere stops it";
}

TEST(CameraShutterTest, TheDiscBecomesTheSquareOverItsTimeAndJumpsWithoutAnimations) {
    VirtualTime time;
    // The switch for animations is shared by the whole process, so its value is kept here and put
    // back at the end.
    const bool was = Animations::enabled();
    Animations::setEnabled(true);
    CameraShutter shutter;
    shutter.show();
    shutter.setLook(true, false, true);
    EXPECT_DOUBLE_EQ(shutter.innerSide(), 58);
    // A radius of half the side, 29 of 58, makes the shape a full circle. While recording it is a
    // 30 wide square with corners of 6.
    EXPECT_DOUBLE_EQ(shutter.innerRadius(), 29);
    for (const bool recording : {true, false}) {
        shutter.setLook(true, recording, true);
        EXPECT_EQ(shutter.accessibleName(), recording ? "Stop recording" : "Start recording") << "the words change at once";
        // Half way through, side and radius must lie strictly between their ends, which a jump at
        // either end of the change would fail. The full duration added below carries the clock
        // past the end, where the values must be exact.
        time.advance(std::chrono::milliseconds(CameraShutter::changeMs / 2));
        EXPECT_GT(shutter.innerSide(), 30) << recording;
        EXPECT_LT(shutter.innerSide(), 58) << recording;
        EXPECT_GT(shutter.innerRadius(), 6) << recording;
        EXPECT_LT(shutter.innerRadius(), 29) << recording;
        EXPECT_EQ(shutter.accessibleName(), recording ? "Stop recording" : "Start recording") << "through the change";
        time.advance(std::chrono::milliseconds(CameraShutter::changeMs));
        EXPECT_DOUBLE_EQ(shutter.innerSide(), recording ? 30 : 58);
        EXPECT_DOUBLE_EQ(shutter.innerRadius(), recording ? 6 : 29);
    }
    Animations::setEnabled(false);
    shutter.setLook(true, true, false);
    // No time is advanced after setLook here, so the final size has to be set within the call
    // itself.
    EXPECT_DOUBLE_EQ(shutter.innerSide(), 30) << "at once";
    EXPECT_FALSE(shutter.isEnabled());
    Animations::setEnabled(was);
}

TEST(CameraClock, MinutesAndSecondsThenHours) {
    EXPECT_EQ(cameraClock(milliseconds(0)), "00:00");
    EXPECT_EQ(cameraClock(milliseconds(59'900)), "00:59");
    // Parts of a second are dropped, not rounded: 59.9 seconds still reads 00:59.
    EXPECT_EQ(cameraClock(seconds(60)), "01:00");
    EXPECT_EQ(cameraClock(seconds(3599)), "59:59");
    EXPECT_EQ(cameraClock(seconds(3600)), "1:00:00");
    // 11 * 3600 + 62 seconds are 11 hours, 1 minute and 2 seconds. Hours carry no leading zero,
    // while minutes and seconds keep two digits.
    EXPECT_EQ(cameraClock(seconds(11 * 3600 + 62)), "11:01:02");
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// The test camera's picture in the preview: fitted whole and centred, and fitted again when the
// preview takes another shape.
TEST(CameraPreviewTest, ThePictureShowsFittedWholeAndFitsAgainAtANewSize) {
    const auto cameras = makePipelineCameras(
        QStringLiteral("videotestsrc is-live=true pattern=red ! video/x-raw,width=320,height=240,framerate=30/1"), QString());
    // The port is given a plain pointer, so the backend is taken away again at the end, before the
    // cameras go out of scope.
    CameraPort::setBackend(cameras.get());
    CameraPort& port = CameraPort::instance();
    const int id = port.createCamera(cameras->list()[0], {});
    waitForTask(port.initialize(id));
    {
        CameraPreview preview(id, QSize(320, 240));
        // The scale is the smaller of 200 / 320 and 300 / 240, which is 0.625. That gives 200x150,
        // with (300 - 150) / 2 = 75 above and below.
        preview.resize(200, 300);  // the picture 200×150, from 75 down
        preview.show();
        const auto red = [&preview](QPoint at) { return preview.grab().toImage().pixelColor(at).red() > 200; };
        ASSERT_TRUE(QTest::qWaitFor([&] { return red({100, 150}); }, 5000));
        EXPECT_FALSE(red({100, 60})) << "above the picture";
        EXPECT_TRUE(red({100, 80}));
        preview.resize(500, 300);  // the picture 400×300, from 50 across
        // This point lay above the picture at the old size and lies inside it at the new one, so
        // its turning red shows that the picture was fitted again. The scale is now 1.25, so the
        // picture runs from 50 to 450 across.
        ASSERT_TRUE(QTest::qWaitFor([&] { return red({100, 20}); }, 5000));
        EXPECT_FALSE(red({45, 150})) << "beside the picture";
        EXPECT_TRUE(red({55, 150}));
        EXPECT_TRUE(red({445, 150}));
        EXPECT_FALSE(red({455, 150})) << "beside the picture";
    }
    waitForTask(port.dispose(id));
    CameraPort::setBackend(nullptr);
}

// This machine has no camera: the system's cameras through Qt Multimedia, as the app runs.
TEST(SystemCameras, WithoutACameraThePageShowsTheNoticeAndTheScannerItsNote) {
    VirtualTime time;
    Navigator nav;
    nav.resize(420, 760);
    nav.show();
    auto* home = new QWidget;
    auto* column = new QVBoxLayout(home);
    column->addWidget(new QrScanView([](const QString&) {}, home));
    nav.open(PageRoute::of([home] { return home; }));
    ScreenProbe probe(&nav);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("No camera was found on this computer."); }));

    bool done = false;
    startTask("camera test", [](QWidget* context, bool* end) -> QCoro::Task<> {
        auto capturing = captureWithCamera(context);
        co_await capturing;
        *end = true;
    }(home, &done));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("No camera found"); }));
    EXPECT_FALSE(probe.shows("Take photo"));
    ASSERT_TRUE(probe.click("Try again"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("No camera found"); }));
    ASSERT_TRUE(probe.click("Close the camera"));
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    // The navigator and the virtual clock are locals here, so the deferred work is run before they
    // are destroyed.
    Deferred::drain();
}

}  // namespace
}  // namespace velto
