// The selfie video reaction on scripted cameras and the virtual clock: STOP returns what was
// recorded under its reaction name, the minute's limit keeps the reaction, a camera that cannot
// record asks for it and tries a fresh one, and the page's files and camera are gone by every
// road out.
#include "camera/fake/fake_cameras.h"
#include "media/src/fake_media_player.h"
#include "screen_probe.h"
#include "selfie/src/no_capture.h"
#include "selfie/src/ui/selfie_video_page.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/recording_indicators.h"

#include <QFile>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::FakeCameras;
using std::chrono::seconds;

// The tests share one way in and out: show() clears the last outcome and starts the page as a
// task, the waits follow the page until it records, and the way out fills result and done. An
// empty result with done set means that the page closed with nothing.
class SelfieVideoPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Still drawing: a minute on the clock is then not thousands of animation frames.
        Animations::setEnabled(false);
        // The cameras hand these bytes back as the recording, and the tests compare them for
        // equality alone, so they need not be a playable video.
        cameras.video = QByteArray("the reaction's mp4");
        nav = std::make_unique<Navigator>();
        nav->resize(420, 760);
        nav->show();
        home = new QWidget;
        nav->open(PageRoute::of([this] { return home; }));
    }
    void TearDown() override {
        nav.reset();
        Deferred::drain();
        // This switch is static and outlasts the fixture, so it is put back for the tests that run
        // next.
        Animations::setEnabled(true);
    }

    void show() {
        done = false;
        result.reset();
        startTask("selfie video test", [](SelfieVideoPageTest* test) -> QCoro::Task<> {
            auto showing = SelfieVideoPage::show(test->home, QByteArray("their selfie video"));
            test->result = co_await showing;
            test->done = true;
        }(this));
    }
    SelfieVideoPage* page() const { return nav->findChild<SelfieVideoPage*>(); }
    QString caption() const {
        auto* stop = page() ? page()->findChild<ReactionStopButton*>() : nullptr;
        return stop ? stop->caption() : QString();
    }
    bool recording() const { return page() && page()->recording(); }
    // Clicks the page's own button, so it needs an open page with its STOP bar; neither lookup is
    // checked.
    void stop() {
        auto* button = page()->findChild<ReactionStopButton*>()->button();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    VirtualTime time;
    FakeCameras cameras;
    FakeMediaPlayers players;
    std::unique_ptr<Navigator> nav;
    QWidget* home = nullptr;
    std::optional<SelfieReaction> result;
    bool done = false;
    ScreenProbe probe;
};

TEST_F(SelfieVideoPageTest, StopReturnsTheReactionSoFarUnderItsNameAndLeavesNoFile) {
    show();
    ASSERT_TRUE(probe.waitFor([&] { return recording(); }));
    EXPECT_EQ(NoCapture::count(), 1);
    EXPECT_EQ(caption(), "Selfie camera recording");
    EXPECT_TRUE(cameras.settingsMade.front().audio) << "a reaction records with sound";
    ASSERT_TRUE(probe.waitFor([&] { return !page()->videoFile().isEmpty(); })) << "the video plays while recording";
    const QString file = page()->videoFile();
    EXPECT_TRUE(QFile::exists(file));
    const qint64 before = Clock::nowUtc().millis();
    stop();
    // The second press comes while the first stop is under way: the page must still be there to be
    // clicked, and the task must still end with one reaction.
    stop();
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->bytes, cameras.video);
    EXPECT_TRUE(result->name.startsWith("selfie-video-") && result->name.endsWith(".mp4")) << result->name.toStdString();
    // The name is a prefix of 13 characters, a number and the 4 of .mp4. Cutting both ends leaves
    // the number, which has to be a time in milliseconds no earlier than the one read before STOP;
    // text that is no number would parse to 0.
    EXPECT_GE(result->name.mid(13).chopped(4).toLongLong(), before);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(cameras.live, 0);
    EXPECT_EQ(NoCapture::count(), 0);
    for (const QString& written : cameras.files) EXPECT_FALSE(QFile::exists(written)) << written.toStdString();
}

TEST_F(SelfieVideoPageTest, AStopPressedWhileThePageLaysItselfOutAgainStillEndsTheReaction) {
    show();
    ASSERT_TRUE(probe.waitFor([&] { return recording(); }));
    // QPointer turns null when its button is deleted, which tells a kept button from a new one in
    // the same place.
    QPointer<QWidget> pressed = page()->findChild<ReactionStopButton*>()->button();
    QTest::mousePress(pressed, Qt::LeftButton);
    // A new size between press and release, as a window that settles does.
    nav->resize(400, 700);
    // A widget given to deleteLater would live on until its event is handled. Sending those events
    // now makes a replaced button go before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(pressed) << "the STOP under the finger was made anew";
    QTest::mouseRelease(pressed, Qt::LeftButton);
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    EXPECT_TRUE(result.has_value());
}

TEST_F(SelfieVideoPageTest, TheMinutesLimitKeepsTheReactionOrSaysRecordingAgainWhenItGaveNothing) {
    const QString cutShort = QStringLiteral("The recording stopped early and kept what was written: No space left on device");
    // In turn: the limit ends a recording normally, the camera keeps only a part, and the stop
    // gives nothing.
    const struct {
        bool stopFails;
        bool cutShort;
    } stops[] = {{false, false}, {false, true}, {true, false}};
    for (const auto& [stopFails, cut] : stops) {
        // Both scripts are set in each round, so that a failure from the round before does not
        // carry over.
        cameras.stopFailure = stopFails ? std::optional<QString>("no file") : std::nullopt;
        cameras.cutShort = cut ? std::optional<QString>("No space left on device") : std::nullopt;
        // The banner is shared by the rounds, so one still on screen from an earlier round would
        // spoil the check at the end.
        NotificationBar::hide(cutShort);
        show();
        ASSERT_TRUE(probe.waitFor([&] { return recording(); }));
        time.advance(SelfieVideoPage::limit);
        ASSERT_TRUE(probe.waitFor([&] { return !recording(); }));
        EXPECT_EQ(page()->cameraState(), SelfieVideoPage::CameraState::on) << "the video stays on screen";
        EXPECT_EQ(caption(), stopFails ? "Selfie camera recording" : "Reaction recorded");
        // The limit ends the recording but not the page, which waits for STOP before it returns
        // what was kept.
        stop();
        ASSERT_TRUE(probe.waitFor([&] { return done; }));
        EXPECT_EQ(result.has_value(), !stopFails);
        if (result) {
            EXPECT_EQ(result->bytes, cameras.video);
        }
        EXPECT_EQ(NotificationBar::showing(cutShort), cut) << "the kept part says it ends early";
        EXPECT_EQ(cameras.live, 0);
    }
}

TEST_F(SelfieVideoPageTest, ACameraThatCannotRecordAsksForItAndTryAgainUsesAFreshOne) {
    cameras.devices.clear();
    show();
    ASSERT_TRUE(probe.waitFor([&] { return page() && page()->cameraState() == SelfieVideoPage::CameraState::off; }));
    EXPECT_TRUE(probe.shows("Turn on your camera to see this"));
    EXPECT_TRUE(page()->videoFile().isEmpty()) << "no video without the camera";
    EXPECT_FALSE(probe.shows("STOP")) << "nothing records, so no recording bar under the notice";
    EXPECT_FALSE(probe.shows("Selfie camera recording"));

    cameras.devices = {{"front", "Front camera", CameraLens::front}};
    // One second of opening gives STOP a moment to be pressed before the camera is there.
    cameras.openDelay = seconds(1);
    probe.click("Try again");
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Starting your camera…"); }));
    stop();
    ASSERT_TRUE(probe.waitFor([&] { return done; })) << "STOP while starting leaves with nothing";
    EXPECT_FALSE(result.has_value());
    // Two seconds carry the clock past the one-second open, so the camera arrives after its page
    // has gone.
    time.advance(seconds(2));
    ASSERT_TRUE(probe.waitFor([&] { return cameras.live == 0; })) << "the camera that opened late is released";
    // The first attempt found no device and made no camera, so the one counted here belongs to Try
    // again.
    EXPECT_EQ(cameras.made, 1);

    cameras.devices.clear();
    cameras.openDelay = {};
    show();
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Turn on your camera to see this"); }));
    probe.click("Close");
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    EXPECT_FALSE(result.has_value());
}

// Escape, Alt+Left, the Back key and the window's back (a gesture): each ends the reaction as STOP.
const struct BackWay {
    const char* name;
    // Key_unknown marks the way that has no key: the test then calls maybePop on the navigator
    // instead of pressing one.
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
} backWays[] = {{"Escape", Qt::Key_Escape, {}}, {"Alt+Left", Qt::Key_Left, Qt::AltModifier},
                {"Back key", Qt::Key_Back, {}}, {"back gesture", Qt::Key_unknown, {}}};

// Three roads out: going back while recording returns the reaction, going back while the camera
// starts returns nothing, and being popped from outside drops what was recorded.
TEST_F(SelfieVideoPageTest, EveryBackWayEndsTheReactionAsStopDoesAndAnyOtherWayOutDropsIt) {
    for (const BackWay& way : backWays) {
        show();
        ASSERT_TRUE(probe.waitFor([&] { return recording() && !page()->videoFile().isEmpty(); })) << way.name;
        const QString file = page()->videoFile();
        if (way.key == Qt::Key_unknown) EXPECT_TRUE(nav->maybePop()) << "the attempt is taken";
        else QTest::keyClick(page(), way.key, way.modifiers);
        ASSERT_TRUE(probe.waitFor([&] { return done; })) << way.name;
        ASSERT_TRUE(result.has_value()) << way.name;
        EXPECT_EQ(result->bytes, cameras.video) << way.name;
        EXPECT_TRUE(result->name.startsWith("selfie-video-")) << way.name;
        EXPECT_FALSE(QFile::exists(file)) << way.name;
        EXPECT_EQ(cameras.live, 0) << way.name;
    }

    // While the camera is still starting, nothing is recorded yet: it closes with nothing.
    cameras.openDelay = seconds(1);
    for (const BackWay& way : backWays) {
        show();
        ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Starting your camera…"); })) << way.name;
        if (way.key == Qt::Key_unknown) nav->maybePop();
        else QTest::keyClick(page(), way.key, way.modifiers);
        ASSERT_TRUE(probe.waitFor([&] { return done; })) << way.name;
        EXPECT_FALSE(result.has_value()) << way.name;
        // The page is gone already; the late camera opens within these two seconds and has to be
        // released by itself.
        time.advance(seconds(2));
        ASSERT_TRUE(probe.waitFor([&] { return cameras.live == 0; })) << way.name;
    }
    cameras.openDelay = {};

    show();
    ASSERT_TRUE(probe.waitFor([&] { return recording() && !page()->videoFile().isEmpty(); }));
    const QString file = page()->videoFile();
    // Unlike maybePop, this takes the page away without turning the attempt into a STOP, so a
    // running recording ends with no result.
    nav->popUntilFirst();
    ASSERT_TRUE(probe.waitFor([&] { return done && cameras.live == 0; }));
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(NoCapture::count(), 0);
    for (const QString& written : cameras.files) EXPECT_FALSE(QFile::exists(written)) << written.toStdString();
}

}  // namespace
}  // namespace velto
