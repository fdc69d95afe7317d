// The picture reaction on scripted cameras and the virtual clock: paging with the page's own
// controls and their words, video items written to files that are gone after the page, the
// zoom panel and the pager held still while zoomed, the camera notice with the same camera
// tried again, and the minute's limit.
#include "camera/fake/fake_cameras.h"
#include "media/src/fake_media_player.h"
#include "media/src/ui/inline_video.h"
#include "media/src/ui/pager_arrows.h"
#include "media/src/ui/zoom_picture.h"
#include "screen_probe.h"
#include "selfie/src/no_capture.h"
#include "selfie/src/ui/picture_reaction_page.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/recording_indicators.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::FakeCameras;
using std::chrono::seconds;

// Encodes a solid 80x60 picture wholly in memory: the buffer writes straight into `bytes`, so no
// picture file is left for the tests to clean up.
QByteArray png(QColor colour) {
    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Runs the page on a real navigator while cameras, players and clock are scripted. A test calls
// show(), waits through the probe for a state, acts on the page, then waits for `done` before it
// reads `result`.
class PictureReactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This switch is process-wide, so TearDown() turns it back on for whichever test runs
        // next.
        Animations::setEnabled(false);
        cameras.video = QByteArray("the reaction's mp4");
        nav = std::make_unique<Navigator>();
        nav->resize(420, 760);
        nav->show();
        // The route's builder hands out this one widget; the pointer is kept because show() needs
        // it as the context for each reaction page.
        home = new QWidget;
        nav->open(PageRoute::of([this] { return home; }));
    }
    void TearDown() override {
        // The pages go first, then the deferred work is drained, while the cameras, players and
        // clock are still alive as members.
        nav.reset();
        Deferred::drain();
        Animations::setEnabled(true);
    }

    // Starts the page without waiting for it to end. Both outcomes are cleared first, so a second
    // call in the same test can't pass on the values of the first.
    void show(std::vector<ReactionMedia> media) {
        done = false;
        result.reset();
        // The lambda captures nothing and takes the fixture and the media as parameters: a
        // coroutine keeps its parameters in its own frame, while captures would die with the
        // temporary lambda at the end of this statement.
        startTask("picture reaction test", [](PictureReactionTest* test, std::vector<ReactionMedia> media) -> QCoro::Task<> {
            auto showing = PictureReactionPage::show(test->home, std::move(media));
            test->result = co_await showing;
            // Set after `result`, so a test that sees `done` can read the outcome. An empty
            // `result` alone can't tell a page still open from a dropped reaction.
            test->done = true;
        }(this, std::move(media)));
    }
    // Null while no reaction page is in the navigator's tree. recording() turns that into false,
    // but control(), words(), caption() and stop() use the pointer unchecked, so wait for the page
    // before calling them.
    PictureReactionPage* page() const { return nav->findChild<PictureReactionPage*>(); }
    bool recording() const { return page() && page()->recording(); }
    // The row is made anew on each move; the newest one is the one shown.
    QToolButton* control(const char* name) const {
        const auto found = page()->findChildren<QToolButton*>(name);
        return found.isEmpty() ? nullptr : found.back();
    }
    // "(none)" keeps a missing label apart from a label with empty text, which is what the first
    // and last items expect on their closed side.
    QString words(const char* name) const {
        const auto found = page()->findChildren<QLabel*>(name);
        return found.isEmpty() ? QString("(none)") : found.back()->text();
    }
    QString caption() const { return page()->findChild<ReactionStopButton*>()->caption(); }
    void stop() { QTest::mouseClick(page()->findChild<ReactionStopButton*>()->button(), Qt::LeftButton); }

    // Clock, cameras and players are declared before `nav`, so they are destroyed after it and
    // outlive the pages that use them.
    VirtualTime time;
    FakeCameras cameras;
    FakeMediaPlayers players;
    std::unique_ptr<Navigator> nav;
    QWidget* home = nullptr;
    std::optional<SelfieReaction> result;
    bool done = false;
    ScreenProbe probe;
};

TEST_F(PictureReactionTest, TheControlsPageThroughTheItemsAndEveryVideoFileIsGoneAfterStop) {
    // The video sits at index 1 between two pictures; that index returns below in
    // "reaction-video1" and in the file ending "_1.mp4".
    show({{png(Qt::red), false}, {QByteArray("their video"), true}, {png(Qt::blue), false}});
    ASSERT_TRUE(probe.waitFor([&] { return recording(); }));
    EXPECT_EQ(NoCapture::count(), 1);
    EXPECT_FALSE(page()->pager()->previousArrow()->isVisible()) << "the page draws its own controls";
    // One row for each zero-based index, with words that count from one: at index 1 the neighbours
    // are "View 1 of 3" and "View 3 of 3".
    const struct {
        bool previous, next;
        QString previousWords, nextWords;
    } rows[] = {
        {false, true, "", "View 2 of 3"},
        {true, true, "View 1 of 3", "View 3 of 3"},
        {true, false, "View 2 of 3", ""},
    };
    for (int at = 0; at < 3; ++at) {
        const auto& row = rows[at];
        ASSERT_EQ(page()->index(), at);
        EXPECT_EQ(control("reactionPrevious")->isEnabled(), row.previous) << at;
        EXPECT_EQ(control("reactionNext")->isEnabled(), row.next) << at;
        EXPECT_EQ(words("reactionPreviousWords"), row.previousWords) << at;
        EXPECT_EQ(words("reactionNextWords"), row.nextWords) << at;
        EXPECT_TRUE(probe.shows(QString("%1 of 3").arg(at + 1))) << at;
        // The last row has no next step, so the loop ends with the page still on index 2.
        if (row.next) QTest::mouseClick(control("reactionNext"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Calls the step directly, since the disabled button can't show that the page itself holds the
    // bound.
    page()->go(+1);
    EXPECT_EQ(page()->index(), 2) << "no step past the last item";
    ASSERT_TRUE(page()->findChild<InlineVideo*>("reaction-video1"));
    ASSERT_TRUE(probe.waitFor([&] { return !page()->files().isEmpty(); }));
    // Copied while the page is open, because the paths are still needed after it has closed to
    // check that the files are gone.
    const QStringList files = page()->files();
    EXPECT_TRUE(QFile::exists(files.front()));
    EXPECT_TRUE(QFileInfo(files.front()).fileName().startsWith("reaction_media_")) << files.front().toStdString();
    EXPECT_TRUE(files.front().endsWith("_1.mp4")) << files.front().toStdString();

    stop();
    // A second click must neither spoil the result nor end anything twice. It has to follow at
    // once, as stop() needs the page to be still there.
    stop();
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->bytes, cameras.video);
    EXPECT_TRUE(result->name.startsWith("selfie-video-") && result->name.endsWith(".mp4"));
    for (const QString& file : files) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(cameras.live, 0);
    EXPECT_EQ(NoCapture::count(), 0);

    show({{png(Qt::green), false}});
    ASSERT_TRUE(probe.waitFor([&] { return recording(); }));
    EXPECT_FALSE(control("reactionPrevious"));
    EXPECT_FALSE(control("reactionNext")) << "one item shows only STOP";
    // Removes the page from outside rather than through one of its own ways to finish, so `done`
    // comes with an empty result.
    nav->popUntilFirst();
    ASSERT_TRUE(probe.waitFor([&] { return done && cameras.live == 0; }));
    EXPECT_FALSE(result.has_value()) << "leaving any other way drops the reaction";
}

TEST_F(PictureReactionTest, EveryBackWayEndsTheReactionAsStopDoes) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } ways[] = {{"Escape", Qt::Key_Escape, {}}, {"Alt+Left", Qt::Key_Left, Qt::AltModifier},
                {"Back key", Qt::Key_Back, {}}, {"back gesture", Qt::Key_unknown, {}}};
    for (const auto& way : ways) {
        show({{png(Qt::red), false}, {QByteArray("their video"), true}});
        ASSERT_TRUE(probe.waitFor([&] { return recording(); })) << way.name;
        if (way.key == Qt::Key_unknown) EXPECT_TRUE(nav->maybePop()) << "the attempt is taken";
        else QTest::keyClick(page(), way.key, way.modifiers);
        ASSERT_TRUE(probe.waitFor([&] { return done; })) << way.name;
        ASSERT_TRUE(result.has_value()) << way.name;
        EXPECT_EQ(result->bytes, cameras.video) << way.name;
        EXPECT_TRUE(result->name.startsWith("selfie-video-")) << way.name;
        EXPECT_EQ(cameras.live, 0) << way.name;
        for (const QString& written : cameras.files) EXPECT_FALSE(QFile::exists(written)) << written.toStdString();
    }
}

TEST_F(PictureReactionTest, TheWheelAndAPinchZoomThePictureFiveTimesAtMost) {
    show({{png(Qt::red), false}});
    ASSERT_TRUE(probe.waitFor([&] { return recording(); }));
    auto* picture = page()->findChild<ZoomPicture*>();
    auto* reaction = page()->findChild<ReactionPicture*>();
    ASSERT_TRUE(picture && reaction);
    const QPoint middle = picture->rect().center();
    // Twenty events of 480 are eighty ordinary wheel notches of 120, far more than needed, so the
    // scale must stop at its upper bound.
    for (int i = 0; i < 20; ++i) {
        QWheelEvent wheel(middle, picture->mapToGlobal(middle), {}, QPoint(0, 480), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(picture, &wheel);
    }
    QCoreApplication::processEvents();  // the panel follows the view once the wheel is done
    EXPECT_DOUBLE_EQ(picture->transformation().m11(), 5.0);
    EXPECT_EQ(reaction->scaleText(), "5.0×");
    EXPECT_EQ(reaction->slider()->value(), reaction->slider()->maximum());

    // Back to 1× first; otherwise the 5× left by the wheel would satisfy the pinch checks without
    // any pinch.
    reaction->zoomTo(1);
    static QPointingDevice* screen = QTest::createTouchDevice();
    // The fingers start 20 pixels apart and end 300 apart, a ratio of 15. Each statement's
    // temporary sends its points when it is destroyed, so press, move and release arrive as three
    // separate events.
    QTest::touchEvent(picture, screen).press(0, middle - QPoint(10, 0)).press(1, middle + QPoint(10, 0));
    QTest::touchEvent(picture, screen).move(0, middle - QPoint(150, 0)).move(1, middle + QPoint(150, 0));
    QTest::touchEvent(picture, screen).release(0, middle - QPoint(150, 0)).release(1, middle + QPoint(150, 0));
    EXPECT_DOUBLE_EQ(picture->transformation().m11(), 5.0) << "fifteen times apart still zooms five times";
    EXPECT_EQ(reaction->scaleText(), "5.0×");
}

TEST_F(PictureReactionTest, TheSliderZoomsAroundTheCentreAndHoldsThePagerUntilThePageChanges) {
    show({{png(Qt::red), false}, {png(Qt::blue), false}});
    ASSERT_TRUE(probe.waitFor([&] { return recording(); }));
    auto* picture = page()->pager()->page(0)->findChild<ZoomPicture*>();
    // findChild() doesn't consider the object it is called on, so the search starts at the parent,
    // where the page widget itself can match too.
    auto* reaction = page()->pager()->page(0)->parentWidget()->findChild<ReactionPicture*>();
    ASSERT_TRUE(picture && reaction);
    EXPECT_EQ(reaction->scaleText(), "1.0×");
    const QPointF centre = QRectF(picture->rect()).center();
    // The inverse transformation gives the picture point under the view's centre before the zoom;
    // mapped forward again afterwards, it must land within half a pixel of that centre.
    const QPointF under = picture->transformation().inverted().map(centre);
    // The slider counts hundredths: 250 reads as 2.5×, and 100 is the unzoomed scale that frees
    // the pager again.
    reaction->slider()->setValue(250);
    EXPECT_EQ(reaction->scaleText(), "2.5×");
    EXPECT_NEAR(QLineF(picture->transformation().map(under), centre).length(), 0, 0.5) << "the point under the centre stays";
    EXPECT_TRUE(page()->zoomed());
    reaction->slider()->setValue(100);
    EXPECT_FALSE(page()->zoomed());
    reaction->zoomTo(3);
    EXPECT_TRUE(page()->zoomed());
    QTest::mouseClick(control("reactionNext"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(page()->index(), 1);
    EXPECT_FALSE(page()->zoomed()) << "a page change clears the zoom";
}

TEST_F(PictureReactionTest, TheNoticeTriesTheSameCameraAgainAndTheLimitKeepsTheReaction) {
    // With no devices the first attempt ends in the off state. One is added before "Try again", so
    // the second attempt can succeed.
    cameras.devices.clear();
    show({{png(Qt::red), false}, {png(Qt::blue), false}});
    ASSERT_TRUE(probe.waitFor([&] { return page() && page()->cameraState() == PictureReactionPage::CameraState::off; }));
    EXPECT_TRUE(probe.shows("Turn on your camera to see this"));
    EXPECT_FALSE(page()->pager()) << "the notice replaces the pager";
    EXPECT_FALSE(probe.shows("STOP")) << "nothing records, so no recording bar under the notice";
    EXPECT_FALSE(probe.shows("Selfie camera recording"));
    cameras.devices = {{"front", "Front camera", CameraLens::front}};
    probe.click("Try again");
    ASSERT_TRUE(probe.waitFor([&] { return recording(); }));
    EXPECT_EQ(caption(), "Selfie camera recording");
    EXPECT_TRUE(probe.shows("STOP"));
    EXPECT_TRUE(probe.shows("Next")) << "the row comes back with the pager";
    // The minute passes on the virtual clock, so the test doesn't wait for it in real time.
    time.advance(seconds(60));
    ASSERT_TRUE(probe.waitFor([&] { return !recording(); }));
    EXPECT_EQ(caption(), "Reaction recorded");
    EXPECT_TRUE(page()->pager()) << "the media stay on screen";
    // The recording has already ended here, so Escape has only to close the page and hand over the
    // reaction that was kept.
    QTest::keyClick(page(), Qt::Key_Escape);
    ASSERT_TRUE(probe.waitFor([&] { return done; }));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->bytes, cameras.video);
    EXPECT_EQ(cameras.made, 1) << "one recording, stopped once by the limit";
    EXPECT_EQ(cameras.live, 0);
}

}  // namespace
}  // namespace velto
