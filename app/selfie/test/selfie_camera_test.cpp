// The selfie camera on scripted cameras: one open for callers that come together, the lens it
// chooses, the app going to the background, the selfie frame's count, pictures and videos
// whose files do not stay behind; and the plain JPEG, the video quality and the capture holds.
#include "camera/fake/fake_cameras.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "ffmpeg/src/attached_video_size.h"
#include "platform/src/preferences.h"
#include "selfie/src/live_selfie_camera.h"
#include "selfie/src/no_capture.h"
#include "selfie/src/plain_jpeg.h"
#include "selfie/src/video_quality.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include "ui/src/scroll_behavior.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::FakeCameras;
using std::chrono::milliseconds;

// Runs the camera on a virtual clock with scripted devices. The lifecycle, the back camera switch
// and the video quality are shared by the whole process, so TearDown resets them for the next
// test. time is declared before cameras, so the clock is made first and destroyed last.
class SelfieCameraTest : public ::testing::Test {
protected:
    void TearDown() override {
        AppLifecycle::instance().clearState();
        VeltoChatExtensions::candidBackCamera().setValue(false);
        VideoQuality::current().setValue(VideoQuality::saver);
    }
    // Runs the loop, and the virtual clock up to `within`, until `done` holds; the background
    // worker of the JPEG rewrite gets real time too.
    bool runUntil(const std::function<bool()>& done, milliseconds within = milliseconds(3000)) {
        // Two limits apply: `within` bounds the virtual time, in steps of 10 ms, and five real
        // seconds bound the whole loop in case the virtual clock cannot help.
        QElapsedTimer real;
        real.start();
        milliseconds passed{0};
        while (!done() && real.elapsed() < 5000) {
            Deferred::drain();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Tested after the events and before the next step, so what the last step made due
            // still gets its turn.
            if (passed >= within) break;
            time.advance(milliseconds(10));
            passed += milliseconds(10);
            // The virtual clock does not move a worker thread along; a real millisecond does.
            if (!done()) QThread::msleep(1);
        }
        return done();
    }
    // For a task that itself gives an optional the result is nested: the outer one says that the
    // task finished, the inner one is its answer. Hence the tests' run(...)->has_value() asks
    // about the inner one.
    template <typename T>
    std::optional<T> run(QCoro::Task<T> task) {
        std::optional<T> value;
        bool finished = false;
        // The lambda captures nothing and takes all it needs as parameters. Parameters are kept in
        // the coroutine's frame, while captures would go with the temporary lambda at the end of
        // this statement.
        startTask("selfie test", [](QCoro::Task<T> t, std::optional<T>* out, bool* end) -> QCoro::Task<> {
            *out = co_await t;
            *end = true;
        }(std::move(task), &value, &finished));
        EXPECT_TRUE(runUntil([&] { return finished; }));
        return value;
    }
    void run(QCoro::Task<> task) {
        bool finished = false;
        startTask("selfie test", [](QCoro::Task<> t, bool* end) -> QCoro::Task<> {
            co_await t;
            *end = true;
        }(std::move(task), &finished));
        EXPECT_TRUE(runUntil([&] { return finished; }));
    }

    VirtualTime time;
    FakeCameras cameras;
};

// The opening takes 200 ms of virtual time, so the second take comes while the first still waits
// for it. One camera made shows that they shared the opening; two files show that each took its
// own picture.
TEST_F(SelfieCameraTest, TwoTakesBeforeTheOpenCompletesOpenTheCameraOnceAndLeaveNoFiles) {
    cameras.openDelay = milliseconds(200);
    cameras.still = FakeCameras::jpegWithOrientation(QSize(64, 48), 1);
    LiveSelfieCamera camera;
    // The outer optional is filled when a take ends, the inner one when it gave a picture.
    std::optional<std::optional<QByteArray>> first, second;
    startTask("take", [](LiveSelfieCamera* c, auto* out) -> QCoro::Task<> { *out = co_await c->take(); }(&camera, &first));
    startTask("take", [](LiveSelfieCamera* c, auto* out) -> QCoro::Task<> { *out = co_await c->take(); }(&camera, &second));
    ASSERT_TRUE(runUntil([&] { return first && second; }));
    EXPECT_EQ(cameras.made, 1);
    ASSERT_TRUE(first->has_value());
    ASSERT_TRUE(second->has_value());
    EXPECT_FALSE(QImage::fromData(**first).isNull());
    ASSERT_EQ(cameras.files.size(), 2);
    // The pictures were handed over as bytes, so neither file may remain.
    for (const QString& file : cameras.files) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(cameras.settingsMade.front().preset, ResolutionPreset::high);
    EXPECT_FALSE(cameras.settingsMade.front().audio);
    run(camera.close());
    EXPECT_EQ(cameras.live, 0);
}

// The three cameras made are the one from open, the other use's, and the one that take has to open
// again because its first was lost to the other use.
TEST_F(SelfieCameraTest, ACameraTakenByAnotherUseIsOpenedAgainForTheNextPicture) {
    LiveSelfieCamera camera;
    run(camera.open());
    const int other = CameraPort::instance().createCamera(cameras.devices.last(), {});
    run(CameraPort::instance().dispose(other));
    EXPECT_TRUE(run(camera.take())->has_value());
    EXPECT_EQ(cameras.made, 3);
    EXPECT_TRUE(camera.counted());
    run(camera.close());
    EXPECT_EQ(cameras.live, 0);
}

// Each case gets a LiveSelfieCamera of its own, so the lens is chosen anew with that case's
// devices and switch. Only video mode with the switch on chooses the back lens although a front
// one is there.
TEST_F(SelfieCameraTest, TheLensFollowsTheModeAndTheCandidBackCameraSwitch) {
    struct Case {
        QList<CameraDevice> devices;
        bool video;
        bool candid;
        QString opened;
    };
    const CameraDevice front{"front", "Front", CameraLens::front};
    const CameraDevice back{"back", "Back", CameraLens::back};
    const Case cases[] = {
        {{back}, false, false, "back"},         // no front lens: the first camera
        {{back, front}, false, true, "front"},  // photos always look for the front lens
        {{back, front}, true, false, "front"},
        {{back, front}, true, true, "back"},
    };
    for (const Case& c : cases) {
        cameras.devices = c.devices;
        VeltoChatExtensions::candidBackCamera().setValue(c.candid);
        LiveSelfieCamera camera(c.video);
        run(camera.open());
        EXPECT_EQ(cameras.devicesMade.last(), c.opened) << c.video << c.candid;
        run(camera.close());
    }
}

// The quality is set to high, because saver is the default and would not show whether the choice
// is read.
TEST_F(SelfieCameraTest, VideoModeRecordsWithSoundAtTheMembersQualityAndItsFileIsGone) {
    VideoQuality::current().setValue(VideoQuality::high);
    cameras.video = "tiny video";
    LiveSelfieCamera camera(true);
    EXPECT_FALSE(run(camera.stopVideo())->has_value()) << "not recording: nothing, at once";
    run(camera.startVideo());
    const MediaSettings& asked = cameras.settingsMade.back();
    EXPECT_EQ(asked.preset, ResolutionPreset::high);
    EXPECT_TRUE(asked.audio);
    EXPECT_EQ(asked.frameRate, 30);
    EXPECT_EQ(asked.videoBitRate, 1'500'000);
    EXPECT_EQ(asked.audioBitRate, 96'000);
    // The star takes off the outer optional, which only says that the stop ended.
    const std::optional<QByteArray> video = *run(camera.stopVideo());
    EXPECT_EQ(video, QByteArray("tiny video"));
    EXPECT_FALSE(QFile::exists(cameras.files.last()));
    run(camera.close());
}

// The scripted stop needs 7 virtual seconds and the wait ends after 6.5, so an answer within it
// can only come from the camera giving up on the stop, and it must be empty.
TEST_F(SelfieCameraTest, AStopThatTakesTooLongGivesNothing) {
    cameras.stopDelay = milliseconds(7000);
    LiveSelfieCamera camera(true);
    run(camera.startVideo());
    std::optional<std::optional<QByteArray>> stopped;
    startTask("stop", [](LiveSelfieCamera* c, auto* out) -> QCoro::Task<> { *out = co_await c->stopVideo(); }(&camera, &stopped));
    ASSERT_TRUE(runUntil([&] { return stopped.has_value(); }, milliseconds(6500)));
    EXPECT_FALSE(stopped->has_value());
    run(camera.close());
}

// Goes through the lifecycle twice. The first time the camera is being watched, so it is shut in
// the background and a second one is made on return; the second time it has been closed, and the
// same return must make none.
TEST_F(SelfieCameraTest, TheBackgroundShutsTheCameraAndTheForegroundOpensItOnlyWhileWatched) {
    LiveSelfieCamera camera;
    run(camera.open());
    EXPECT_TRUE(camera.watching());
    EXPECT_EQ(cameras.live, 1);
    AppLifecycle::instance().setState(AppLifecycleState::paused);
    ASSERT_TRUE(runUntil([&] { return cameras.live == 0; }));
    EXPECT_FALSE(camera.counted());
    AppLifecycle::instance().setState(AppLifecycleState::inactive);
    AppLifecycle::instance().setState(AppLifecycleState::resumed);
    ASSERT_TRUE(runUntil([&] { return cameras.live == 1 && camera.counted(); }));
    EXPECT_EQ(cameras.made, 2);

    run(camera.close());
    EXPECT_FALSE(camera.watching());
    AppLifecycle::instance().setState(AppLifecycleState::hidden);
    AppLifecycle::instance().setState(AppLifecycleState::resumed);
    // The condition never holds, so this just lets 100 virtual milliseconds pass, in which an
    // unwanted opening would show itself.
    runUntil([] { return false; }, milliseconds(100));
    EXPECT_EQ(cameras.made, 2) << "after close nothing opens it again";
    EXPECT_EQ(cameras.live, 0);
}

// The frame's count belongs to the whole process, so it is compared with its value at the start.
// Two cameras are made: the one that fails and the one of the first good open, which the second
// open uses as well. Closing twice must lower the count once.
TEST_F(SelfieCameraTest, AFailedOpenIsTriedAgainAndTheFrameCountsTheCameraOnce) {
    const int before = VeltoSelfieFrame::camerasOn().value();
    cameras.openFailure = "busy";
    LiveSelfieCamera camera;
    EXPECT_FALSE(run(camera.take())->has_value());
    EXPECT_EQ(VeltoSelfieFrame::camerasOn().value(), before);
    EXPECT_EQ(cameras.live, 0);
    cameras.openFailure.reset();
    run(camera.open());
    run(camera.open());
    EXPECT_EQ(VeltoSelfieFrame::camerasOn().value(), before + 1);
    EXPECT_EQ(cameras.made, 2);
    run(camera.close());
    EXPECT_EQ(VeltoSelfieFrame::camerasOn().value(), before);
    run(camera.close());
    EXPECT_EQ(VeltoSelfieFrame::camerasOn().value(), before);
}

// take reports the missing camera as an empty result and startVideo as an exception, so the lambda
// catches it inside the coroutine and passes the text out.
TEST_F(SelfieCameraTest, WithoutACameraTakeGivesNothingAndStartVideoFails) {
    cameras.devices.clear();
    LiveSelfieCamera camera(true);
    EXPECT_FALSE(run(camera.take())->has_value());
    QString failure;
    bool finished = false;
    startTask("start", [](LiveSelfieCamera* c, QString* text, bool* end) -> QCoro::Task<> {
        try {
            co_await c->startVideo();
        } catch (const std::exception& error) {
            *text = QString::fromUtf8(error.what());
        }
        *end = true;
    }(&camera, &failure, &finished));
    ASSERT_TRUE(runUntil([&] { return finished; }));
    EXPECT_EQ(failure, "No camera on this device.");
}

TEST(PlainJpeg, APictureTakenSidewaysComesBackUprightWithoutExif) {
    // Stored 64 wide with orientation 6: shown turned a quarter clockwise, 48 wide and 64 high,
    // its red left half on top.
    const QByteArray sideways = FakeCameras::jpegWithOrientation(QSize(64, 48), 6);
    ASSERT_TRUE(sideways.contains("Exif"));
    const QByteArray plain = waitForTask(plainJpeg(sideways));
    EXPECT_FALSE(plain.contains("Exif"));
    QBuffer buffer;
    buffer.setData(plain);
    QImageReader reader(&buffer);
    // The reader must not turn the picture itself: the stored pixels have to be upright already,
    // which the size of 48 by 64 then proves.
    reader.setAutoTransform(false);
    const QImage upright = reader.read();
    ASSERT_EQ(upright.size(), QSize(48, 64));
    // Sampled in the middle of the upper and the lower half, away from the border between the
    // colours. The bounds are loose because JPEG does not keep colours exactly.
    EXPECT_GT(qRed(upright.pixel(24, 8)), 200);
    EXPECT_LT(qBlue(upright.pixel(24, 8)), 60);
    EXPECT_GT(qBlue(upright.pixel(24, 56)), 200);
}

// There is no virtual clock in this test, so the wait is in real time, up to 5 seconds. finished
// is kept apart from failed, so a task that hangs is told from one that succeeds.
TEST(PlainJpeg, BytesThatAreNotAJpegFail) {
    bool failed = false;
    bool finished = false;
    startTask("plain", [](bool* failedOut, bool* end) -> QCoro::Task<> {
        try {
            co_await plainJpeg(QByteArray("not a picture at all"));
        } catch (const std::exception&) {
            *failedOut = true;
        }
        *end = true;
    }(&failed, &finished));
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 5000));
    EXPECT_TRUE(failed);
}

// The names are written straight to the preferences, because set could store only valid ones.
// "High" shows that case matters, and the empty text and "ultra" that an unknown name falls back
// to saver.
TEST(VideoQuality, TheStoredNameLoadsAndAnythingElseIsTheSaver) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("prefs.json"));
    const std::pair<QString, VideoQuality::Value> cases[] = {
        {"high", VideoQuality::high}, {"standard", VideoQuality::standard}, {"High", VideoQuality::saver},
        {"", VideoQuality::saver},    {"ultra", VideoQuality::saver},
    };
    for (const auto& [stored, expected] : cases) {
        prefs.setText(VideoQuality::preferenceKey, stored);
        VideoQuality::load(prefs);
        EXPECT_EQ(VideoQuality::current().value(), expected) << stored.toStdString();
    }
    // Checks the way back: set has to store the name that load understands.
    VideoQuality::set(VideoQuality::standard, prefs);
    EXPECT_EQ(prefs.getText(VideoQuality::preferenceKey), "standard");
    // The descriptions agree with the bit rates: (video + audio) / 8 * 60 bytes a minute.
    for (VideoQuality::Value value : {VideoQuality::saver, VideoQuality::standard, VideoQuality::high}) {
        // Two significant digits match the descriptions: saver gives 2.49, written 2.5; standard
        // 4.98, written 5; high 11.97, written 12.
        const double megabytes = (VideoQuality::videoBitRate(value) + VideoQuality::audioBitRate(value)) / 8.0 * 60 / 1e6;
        EXPECT_TRUE(VideoQuality::description(value).contains(QString::number(megabytes, 'g', 2))) << megabytes;
    }
    // Without the fixture there is no TearDown, so the shared quality is put back by hand.
    VideoQuality::current().setValue(VideoQuality::saver);
}

// The first two cases each set one of the choices to its saver, the third neither, so each choice
// is shown to be enough by itself. The attached size is shared by the process, so its value is
// kept and put back at the end.
TEST(SelfieDataSaver, OnWhileEitherChoiceIsTheSaver) {
    const auto size = AttachedVideoSize::current().value();
    const std::tuple<VideoQuality::Value, AttachedVideoSize::Value, bool> cases[] = {
        {VideoQuality::saver, AttachedVideoSize::original, true},
        {VideoQuality::high, AttachedVideoSize::saver, true},
        {VideoQuality::high, AttachedVideoSize::original, false},
    };
    for (const auto& [quality, attached, on] : cases) {
        VideoQuality::current().setValue(quality);
        AttachedVideoSize::current().setValue(attached);
        EXPECT_EQ(selfieDataSaverOn(), on);
    }
    VideoQuality::current().setValue(VideoQuality::saver);
    AttachedVideoSize::current().setValue(size);
}

// Follows both counts from the starting value of screens. A release with nothing held must leave
// the other holder's full screen alone, so it stays at screens + 1. The hold raises it to screens
// + 2, and of the two releases after it only the first gives one back.
TEST(NoCapture, AReleaseWithoutAHoldGivesBackNoFullScreenHold) {
    const int screens = FullScreen::holds().value();
    NoCapture::release();
    EXPECT_EQ(NoCapture::count(), 0);
    FullScreen::hold();  // someone else's
    NoCapture::release();
    EXPECT_EQ(FullScreen::holds().value(), screens + 1);
    NoCapture::hold();
    EXPECT_EQ(NoCapture::count(), 1);
    EXPECT_EQ(FullScreen::holds().value(), screens + 2);
    NoCapture::release();
    NoCapture::release();
    EXPECT_EQ(NoCapture::count(), 0);
    EXPECT_EQ(FullScreen::holds().value(), screens + 1);
    // Gives back the hold taken above for the other holder, so the shared count ends where it
    // began.
    FullScreen::release();
}

}  // namespace
}  // namespace velto
