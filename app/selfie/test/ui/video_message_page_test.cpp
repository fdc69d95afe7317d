// The video note as a member meets it, on scripted cameras and the virtual clock: the count and
// the recording clock, the quality limits, STOP and the question, recording again, a stop that
// gives nothing, leaving while recording, and answering a received note.
#include "camera/fake/fake_cameras.h"
#include "media/src/fake_media_player.h"
#include "platform/src/app_folders.h"
#include "screen_probe.h"
#include "selfie/src/no_capture.h"
#include "selfie/src/ui/video_message_page.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/recording_indicators.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::FakeCameras;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// A one-second MP4 that ffmpeg makes once per run.
QByteArray oneSecondMp4() {
    // The directory and the file in it go when this lambda returns, so the bytes are read out
    // first. execute() waits for ffmpeg to finish, so the file is complete by then. If ffmpeg
    // cannot be run, the text "not made" takes the video's place, and comparing a result with this
    // function still works.
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath("note.mp4");
        QProcess::execute("ffmpeg", {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "1",
                                     "-pix_fmt", "yuv420p", path});
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("not made");
    }();
    return bytes;
}

// The fixture opens the page with record(), follows it through watching, counting, recording and
// the question, and reads the answer from result once done is true. Watching comes first only when
// a received note is passed in; a new note begins with the count.
class VideoMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        cameras.video = oneSecondMp4();
        // The quality is shared by the whole process, so it is set to a known value here and again
        // in TearDown, because one test changes it.
        VideoQuality::current().setValue(VideoQuality::saver);
        nav = std::make_unique<Navigator>();
        nav->resize(420, 760);
        nav->show();
        home = new QWidget;
        nav->open(PageRoute::of([this] { return home; }));
    }
    void TearDown() override {
        nav.reset();
        Deferred::drain();
        VideoQuality::current().setValue(VideoQuality::saver);
    }

    // Clears the last outcome, so a test can open the page several times. The received note
    // travels by value into the coroutine's frame, since the caller's copy may be gone when the
    // coroutine resumes.
    void record(std::optional<QByteArray> answered = std::nullopt) {
        done = false;
        result.reset();
        startTask("video note test", [](VideoMessageTest* test, std::optional<QByteArray> answered) -> QCoro::Task<> {
            auto recording = VideoMessagePage::record(test->home, answered);
            test->result = co_await recording;
            test->done = true;
        }(this, std::move(answered)));
    }
    VideoMessagePage* page() const { return nav->findChild<VideoMessagePage*>(); }
    // The step alone is not enough: once the question is up this reads false, whatever the step
    // still says.
    bool recording() const { return page() && page()->step() == VideoMessagePage::Step::recording && !page()->asking(); }
    bool asking() const { return page() && page()->asking(); }

    VirtualTime time;
    FakeCameras cameras;
    FakeMediaPlayers players;
    std::unique_ptr<Navigator> nav;
    QWidget* home = nullptr;
    std::optional<QByteArray> result;
    bool done = false;
};

TEST_F(VideoMessageTest, ANewNoteCountsOneRecordsWithItsClockAndSendsTheRecording) {
    record();
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return page() && page()->cameraId().has_value(); }));
    EXPECT_EQ(NoCapture::count(), 1);
    EXPECT_TRUE(probe.shows("1"));
    EXPECT_TRUE(cameras.settingsMade.front().audio);
    // The expected values come from the quality's own functions, so this checks that the page
    // passes them on and not what they are.
    EXPECT_EQ(cameras.settingsMade.front().preset, VideoQuality::preset(VideoQuality::saver));
    EXPECT_EQ(cameras.settingsMade.front().videoBitRate, VideoQuality::videoBitRate(VideoQuality::saver));
    ASSERT_TRUE(probe.waitFor([&] { return recording(); }, seconds(2)));
    EXPECT_TRUE(RecordingNow::camera().value());
    time.advance(seconds(3));
    // The wait above ends when recording begins, so the page's clock reads exactly what the test
    // adds.
    EXPECT_EQ(page()->elapsed(), seconds(3));
    ASSERT_TRUE(probe.click("STOP", QAccessible::Button));
    // The question may be decided before its text is drawn, so both are waited for.
    ASSERT_TRUE(probe.waitFor([&] { return asking() && probe.shows("Your video note"); }));
    EXPECT_FALSE(RecordingNow::camera().value());
    EXPECT_TRUE(probe.shows("Send it, record it again, or discard it."));
    ASSERT_TRUE(probe.click("Send", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, oneSecondMp4());
    EXPECT_EQ(NoCapture::count(), 0);
    EXPECT_TRUE(probe.waitFor([&] { return cameras.live == 0; }));
}

TEST_F(VideoMessageTest, EachQualityHasItsLimitAndARecordingStopsByItselfThereAndAsks) {
    EXPECT_EQ(VideoMessagePage::limitMinutes(VideoQuality::saver), 10);  // 18 before holding
    EXPECT_EQ(VideoMessagePage::limitMinutes(VideoQuality::standard), 9);
    EXPECT_EQ(VideoMessagePage::limitMinutes(VideoQuality::high), 3);
    // The shortest limit on the clock; the longer ones run the same timer.
    VideoQuality::current().setValue(VideoQuality::high);
    record();
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return recording(); }, seconds(3)));
    // With a limit of 180 seconds the clock stops at 179, where the page must still be recording;
    // the last second passes within the next wait.
    time.advance(minutes(3) - seconds(1));
    EXPECT_FALSE(asking());
    ASSERT_TRUE(probe.waitFor([&] { return asking(); }, seconds(3)));
    EXPECT_TRUE(probe.shows("Send it, record it again, or discard it."));
    ASSERT_TRUE(probe.click("Discard", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    EXPECT_FALSE(result.has_value());
}

TEST_F(VideoMessageTest, RecordAgainRecordsAfreshAndAStopThatGivesNothingDisablesSend) {
    record();
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return recording(); }, seconds(3)));
    page()->stop();
    ASSERT_TRUE(probe.waitFor([&] { return asking() && probe.shows("Record again"); }));
    ASSERT_TRUE(probe.click("Record again", QAccessible::Button));
    // Recording again goes back through the count and not straight to recording.
    ASSERT_TRUE(probe.waitFor([&] { return page()->step() == VideoMessagePage::Step::counting; }));
    EXPECT_EQ(cameras.made, 1) << "the open camera is kept";
    ASSERT_TRUE(probe.waitFor([&] { return recording(); }, seconds(3)));

    // Set after the first stop, so the first recording succeeds and the second gives nothing.
    cameras.stopFailure = "The encoder gave up.";
    page()->stop();
    ASSERT_TRUE(probe.waitFor([&] { return asking() && probe.shows("Send"); }));
    EXPECT_EQ(*page()->error(), "The camera stopped recording. Record it again.");
    EXPECT_TRUE(probe.shows("Nothing was recorded. Record it again, or discard it."));
    // Send stays on the page but disabled, since there is no recording to hand over.
    EXPECT_FALSE(probe.widget("Send", QAccessible::Button)->isEnabled());
    ASSERT_TRUE(probe.click("Discard", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    EXPECT_FALSE(result.has_value());
}

TEST_F(VideoMessageTest, ARecordingCutShortIsOfferedToSendAndTheBannerSaysItEndsEarly) {
    cameras.cutShort = "No space left on device";
    record();
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return recording(); }, seconds(3)));
    page()->stop();
    ASSERT_TRUE(probe.waitFor([&] { return asking() && probe.shows("Send"); }));
    EXPECT_TRUE(NotificationBar::showing("The recording stopped early and kept what was written: No space left on device"));
    // A part that was kept counts as a recording: the page reports no error and Send stays usable,
    // and the banner alone says that it ends early.
    EXPECT_FALSE(page()->error().has_value());
    EXPECT_TRUE(probe.widget("Send", QAccessible::Button)->isEnabled());
    ASSERT_TRUE(probe.click("Send", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, oneSecondMp4());
    EXPECT_FALSE(QFile::exists(cameras.files.last())) << "read, then deleted";
}

TEST_F(VideoMessageTest, AStopSlowerThanSixSecondsGivesNothingAndLeavingWhileRecordingAsks) {
    // Two seconds longer than the page waits for a stop, so the page gives up on it first.
    cameras.stopDelay = seconds(8);
    record();
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return recording(); }, seconds(3)));
    page()->setFocus();
    probe.press(Qt::Key_Escape);  // an attempt to leave stops instead
    EXPECT_FALSE(done);
    // Ten seconds would also cover the eight-second stop, so reaching the question does not show
    // which came first. The text does: a stop that had been waited for would have brought a
    // recording.
    ASSERT_TRUE(probe.waitFor([&] { return asking(); }, seconds(10)));
    EXPECT_TRUE(probe.shows("Nothing was recorded. Record it again, or discard it."));
    ASSERT_TRUE(probe.click("Discard", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    EXPECT_FALSE(RecordingNow::camera().value());
}

TEST_F(VideoMessageTest, EveryBackWayStopsARecordingAndAsksAndLeavesWhenNothingRecords) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } ways[] = {{"Escape", Qt::Key_Escape, {}}, {"Alt+Left", Qt::Key_Left, Qt::AltModifier},
                {"Back key", Qt::Key_Back, {}}, {"back gesture", Qt::Key_unknown, {}}};
    ScreenProbe probe;
    // Generic because the rows have an unnamed type. A row with Key_unknown has no key to press
    // and goes to the navigator's maybePop instead.
    const auto attempt = [&](const auto& way) {
        if (way.key == Qt::Key_unknown) nav->maybePop();
        else QTest::keyClick(page(), way.key, way.modifiers);
    };
    for (const auto& way : ways) {
        record();
        ASSERT_TRUE(probe.waitFor([&] { return recording(); }, seconds(3))) << way.name;
        time.advance(seconds(2));
        attempt(way);
        ASSERT_TRUE(probe.waitFor([&] { return asking() && probe.shows("Your video note"); })) << way.name;
        EXPECT_FALSE(done) << way.name << ": the page stays and asks";
        ASSERT_TRUE(probe.click("Discard", QAccessible::Button));
        ASSERT_TRUE(probe.waitFor([&] { return done; })) << way.name;
    }
    // From here the camera does not open, so there is nothing to stop and the same attempts close
    // the page.
    cameras.openFailure = "The camera is in use.";
    for (const auto& way : ways) {
        record();
        ASSERT_TRUE(probe.waitFor([&] { return page() && page()->error(); })) << way.name;
        attempt(way);
        ASSERT_TRUE(probe.waitFor([&] { return done; })) << way.name << ": nothing records, so it leaves";
        EXPECT_FALSE(result.has_value()) << way.name;
    }
}

TEST_F(VideoMessageTest, TheCameraThatDoesNotOpenSaysSoAndClosingLeavesNothingBehind) {
    cameras.openFailure = "The camera is in use.";
    record();
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return page() && page()->error(); }));
    EXPECT_TRUE(page()->error()->startsWith("The camera did not open. "));
    // Longer than the one-second count, so a count that ran without a camera would have moved on
    // to recording by now.
    time.advance(seconds(2));
    EXPECT_EQ(page()->step(), VideoMessagePage::Step::counting);
    ASSERT_TRUE(probe.click("Close", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(NoCapture::count(), 0);
}

TEST_F(VideoMessageTest, AnAnswerWatchesFirstThenWatchAgainReturnsAndTheFileGoesWithThePage) {
    record(oneSecondMp4());
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return page() && probe.shows("Reply now"); }));
    EXPECT_EQ(page()->step(), VideoMessagePage::Step::watching);
    // Watching a received note opens no camera; that waits for Reply now.
    EXPECT_EQ(cameras.made, 0);
    ASSERT_TRUE(probe.click("Replay", QAccessible::Button));
    EXPECT_TRUE(page()->replay());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Replay on"); }));
    // Looks on disk for the files that the page writes for its player. The list is read anew on
    // each call, which lets one helper show that the file appears, that there is one, and that it
    // goes.
    const auto notesWritten = [] {
        return QDir(AppFolders::temporary()).entryList({"video_message_*.mp4"}, QDir::Files);
    };
    ASSERT_TRUE(probe.waitFor([&] { return !notesWritten().isEmpty(); }, seconds(5)));
    EXPECT_EQ(notesWritten().size(), 1) << "the player's second load reuses the file";
    ASSERT_TRUE(probe.click("Reply now", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Watch again"); }));
    ASSERT_TRUE(probe.click("Watch again", QAccessible::Button));
    EXPECT_EQ(page()->step(), VideoMessagePage::Step::watching);
    // Nothing fulfils this wait, so two seconds pass: enough for the camera asked for by Reply now
    // to open and for a one-second count to end, if the return to watching had not called them
    // off.
    probe.waitFor([] { return false; }, seconds(2));
    EXPECT_EQ(page()->step(), VideoMessagePage::Step::watching) << "a camera ready afterwards starts nothing";
    EXPECT_TRUE(cameras.files.isEmpty());
    // Going back once must not use up the reply: the same button leads on to a full recording.
    ASSERT_TRUE(probe.click("Reply now", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return recording(); }, seconds(3)));
    page()->stop();
    ASSERT_TRUE(probe.waitFor([&] { return asking(); }));
    EXPECT_TRUE(probe.shows("Send it, record it again, or discard it without replying."));
    ASSERT_TRUE(probe.click("Send", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    EXPECT_TRUE(result.has_value());
    // The file may outlast the result by a moment, so its going is waited for.
    EXPECT_TRUE(probe.waitFor([&] { return notesWritten().isEmpty(); }));
}

}  // namespace
}  // namespace velto
