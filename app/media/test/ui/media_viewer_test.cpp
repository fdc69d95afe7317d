// The media viewer on the root navigator: its title as it pages, the controls by kind of item,
// one action at a time, saving through the dialog, zoom, and the broken-picture view for
// pictures that cannot be drawn.
#include "media/src/fake_media_player.h"
#include "media/src/platform_sharing.h"
#include "media/src/ui/inline_video.h"
#include "media/src/ui/media_top_bar.h"
#include "media/src/ui/media_viewer_page.h"
#include "media/src/ui/pager_arrows.h"
#include "media/src/ui/picture_view.h"
#include "media/src/ui/save_file_to_device.h"
#include "media/src/ui/zoom_picture.h"
#include "screen_probe.h"
#include "test_service.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;

namespace {

// Encodes a real JPEG in memory, so the decoder has genuine data to work on. The buffer writes
// into the byte array, which has to outlive it, and must be open for writing before the picture is
// saved.
QByteArray jpeg(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return bytes;
}

// The item carries its bytes and has neither a path nor an address, so sharing, copying and saving
// need no download.
ViewableMedia picture(const QString& name) {
    ViewableMedia item;
    item.bytes = jpeg(64, 48);
    item.name = name;
    return item;
}

// The two restorers come first, so they are destroyed last and put the hooks back after the
// navigator and its pages are gone. Tests can therefore assign lambdas to the hooks without
// clearing them, and the next test starts from the former ones.
class MediaViewerTest : public ::testing::Test {
    ScopedRestore<ShareSheet::Hooks> shareSheetHooks{ShareSheet::hooks};
    ScopedRestore<SaveFileDialog::Hooks> saveFileDialogHooks{SaveFileDialog::hooks};
protected:
    void SetUp() override {
        nav.resize(480, 760);
        nav.show();
        // A plain page lies under the viewer, so a navigator depth of 1 in the tests means that
        // the viewer has closed.
        nav.open(PageRoute::of([] { return new QLabel("Chat"); }));
        Deferred::drain();
    }

    // Opening is started as a task and not awaited, since the viewer stays open while the test
    // works with it. Advancing by zero runs what is due without moving the clock. The result is
    // null when the top page is no viewer, which the empty list relies on.
    MediaViewerPage* open(std::vector<ViewableMedia> items, MediaViewerOptions options = {}) {
        startTask("open viewer", MediaViewerPage::open(&nav, std::move(items), options));
        time.advance(milliseconds(0));
        return qobject_cast<MediaViewerPage*>(nav.current()->widget());
    }
    QString title(MediaViewerPage* viewer) { return viewer->topBar()->spokenTitle(); }

    VirtualTime time;
    AnimationsOff still;
    Navigator nav;
    ScreenProbe probe{&nav};
};

TEST_F(MediaViewerTest, TitleFollowsThePageAndTheStartIsHeldToTheList) {
    std::vector<ViewableMedia> five;
    for (int i = 1; i <= 5; ++i) five.push_back(picture(QString("photo%1.jpg").arg(i)));
    // The start counts from zero while the title counts from one, so a start of 1 is "2 of 5".
    MediaViewerPage* viewer = open(five, {.start = 1});
    EXPECT_EQ(title(viewer), "2 of 5 · photo2.jpg");
    probe.click("Next", QAccessible::Button);
    EXPECT_EQ(title(viewer), "3 of 5 · photo3.jpg");
    probe.press(Qt::Key_Left);
    probe.press(Qt::Key_Left);
    EXPECT_EQ(title(viewer), "1 of 5 · photo1.jpg");
    EXPECT_FALSE(viewer->pager()->previousArrow()->isEnabled());
    nav.pop();

    // A start of 9 is held to the last index, 4, which the title shows as "5 of 5".
    viewer = open(five, {.start = 9});
    EXPECT_EQ(title(viewer), "5 of 5 · photo5.jpg");
    EXPECT_FALSE(viewer->pager()->nextArrow()->isEnabled());
    nav.pop();

    // A start of -3 is held to 0. With a single item the title drops its counter and is the bare
    // name.
    viewer = open({picture("alone.jpg")}, {.start = -3});
    EXPECT_EQ(title(viewer), "alone.jpg");
    EXPECT_FALSE(viewer->pager()->nextArrow()->isVisible());
    // Escape answers OK.
    probe.press(Qt::Key_Escape);
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(MediaViewerTest, ControlsOfEachKindOfItem) {
    ViewableMedia networkPicture;
    networkPicture.url = "http://127.0.0.1:9/a.jpg";
    networkPicture.name = "a.jpg";
    // Copied before the flag is set, so the two items differ only in being a video or not.
    ViewableMedia networkVideo = networkPicture;
    networkVideo.isVideo = true;
    ViewableMedia edited = picture("b.jpg");
    int edits = 0;
    edited.onEdit = [&] { ++edits; };
    MediaViewerPage* viewer = open({edited, networkPicture, networkVideo});
    for (const char* name : {"Share", "Copy", "Save", "Edit", "OK"}) EXPECT_TRUE(probe.find(name)) << name;
    // An item known only by its address loses Share but keeps OK when it is a picture; when it is
    // a video the whole control bar is hidden.
    probe.click("Next", QAccessible::Button);
    EXPECT_FALSE(probe.find("Share"));
    EXPECT_TRUE(probe.find("OK"));
    probe.click("Next", QAccessible::Button);
    EXPECT_FALSE(viewer->controlBar()->isVisible());
    // Two steps back lead from the third item to the first, the one that has an edit callback and
    // so an Edit button.
    probe.click("Previous", QAccessible::Button);
    probe.click("Previous", QAccessible::Button);

    // Edit closes the viewer, then edits.
    probe.click("Edit");
    Deferred::drain();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(nav.depth(), 1);

    // Without the control bar there is no OK button, so the viewer is left by Back.
    viewer = open({picture("c.jpg")}, {.controls = false});
    EXPECT_FALSE(viewer->controlBar()->isVisible());
    probe.click("Back", QAccessible::Button);
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(MediaViewerTest, ASecondShareTapDuringARunningShareDoesNothing) {
    int opened = 0;
    // Holds the share open until the test completes it, so that the busy state in between can be
    // observed.
    auto closing = std::make_shared<Completion<>>();
    ShareSheet::hooks.backend = [&](std::vector<SharedFile> files, QString) -> QCoro::Task<> {
        ++opened;
        EXPECT_EQ(files.size(), 1u);
        co_await closing->wait();
    };
    MediaViewerPage* viewer = open({picture("d.jpg")});
    probe.click("Share");
    EXPECT_TRUE(viewer->isBusy());
    // The click goes straight to the button widget. Qt ignores a click on a disabled button, so
    // the backend must not be entered a second time.
    for (QToolButton* button : viewer->controlBar()->findChildren<QToolButton*>())
        if (button->text() == "Share") button->click();  // disabled: nothing happens
    EXPECT_EQ(opened, 1);
    closing->complete();
    // Lets the waiting share resume and finish, since the viewer stays busy until its action has
    // ended.
    time.advance(milliseconds(0));
    EXPECT_FALSE(viewer->isBusy());
    probe.click("Share");
    // The backend counts before it waits, so this holds as soon as the second share has been
    // started.
    EXPECT_EQ(opened, 2);
}

TEST_F(MediaViewerTest, SavingThroughTheDialog) {
    QTemporaryDir dir;
    // The chooser reads this anew on each call: none plays the cancelled dialog first, and the
    // path set later plays an accepted one.
    std::optional<QString> choice;
    QString suggested;
    SaveFileDialog::hooks.chooser = [&](QString name) -> QCoro::Task<std::optional<QString>> {
        suggested = name;
        std::optional<QString> chosen = choice;  // co_return would move from the captured one
        co_return chosen;
    };
    open({picture("e.jpg")});
    probe.click("Save");
    time.advance(milliseconds(0));
    EXPECT_EQ(suggested, "e.jpg");
    // Cancelling is neither a success nor a failure, so no banner appears.
    EXPECT_EQ(NotificationBar::currentWidget(), nullptr);

    choice = dir.filePath("saved.jpg");
    probe.click("Save");
    time.advance(milliseconds(0));
    EXPECT_TRUE(NotificationBar::showing("Saved."));
    EXPECT_TRUE(QFile::exists(*choice));
}

TEST_F(MediaViewerTest, TheSaveDialogSuggestsOnlyThePlainName) {
    QStringList suggested;
    SaveFileDialog::hooks.chooser = [&](QString name) -> QCoro::Task<std::optional<QString>> {
        suggested << name;
        // Answering none cancels the save, so the test looks at the suggested name and no file is
        // written.
        co_return std::nullopt;
    };
    for (const QString& name : {QStringLiteral("../../x.txt"), QStringLiteral("/etc/x")})
        waitForTask(saveFileToDevice(FileToSave{QString(), QByteArray("x")}, SaveKind::file, QStringLiteral("text/plain"), name));
    // Everything up to the last slash is dropped, so a name cannot carry folders into the dialog:
    // "../../x.txt" becomes "x.txt" and "/etc/x" becomes "x". No extension is added to the second,
    // although its type is text/plain.
    EXPECT_EQ(suggested, QStringList({"x.txt", "x"}));
}

TEST_F(MediaViewerTest, AFailedActionEndsInOneBannerSentence) {
    open({picture("f.jpg")});
    probe.click("Share");  // no share sheet on this platform
    time.advance(milliseconds(0));
    EXPECT_TRUE(NotificationBar::showing("Could not do that: " + ShareSheet::unavailable));
}

TEST_F(MediaViewerTest, WhileZoomedSwipingIsLockedAndAnArrowClearsTheZoom) {
    MediaViewerPage* viewer = open({picture("g.jpg"), picture("h.jpg")});
    auto* zoom = qobject_cast<ZoomPicture*>(viewer->pager()->page(0));
    ASSERT_NE(zoom, nullptr);
    zoom->zoomBy(1.01, QPointF(10, 10));
    EXPECT_FALSE(viewer->isZoomed());  // a scale of exactly 1.01 is not zoomed
    // The factor multiplies the present scale, so 2.0 / 1.01 on top of 1.01 brings the picture to
    // exactly twice its size, above the limit for counting as zoomed.
    zoom->zoomBy(2.0 / 1.01, QPointF(10, 10));
    EXPECT_TRUE(viewer->isZoomed());
    // A drag of 350 pixels to the left would be a swipe to the next picture at rest. While zoomed
    // the page has to stay.
    QTest::mousePress(viewer->pager(), Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseMove(viewer->pager(), QPoint(50, 300));
    QTest::mouseRelease(viewer->pager(), Qt::LeftButton, {}, QPoint(50, 300));
    EXPECT_EQ(viewer->at(), 0);
    // The arrow is not locked by the zoom. The page it leads to is at rest, so swiping works
    // again.
    probe.click("Next", QAccessible::Button);
    EXPECT_EQ(viewer->at(), 1);
    EXPECT_FALSE(viewer->isZoomed());
}

TEST_F(MediaViewerTest, ATwoFingerPinchZoomsThePicture) {
    MediaViewerPage* viewer = open({picture("p.jpg")});
    auto* zoom = qobject_cast<ZoomPicture*>(viewer->pager()->page(0));
    ASSERT_NE(zoom, nullptr);
    static QPointingDevice* screen = QTest::createTouchDevice();
    // Each touch sequence is sent when its temporary object dies at the end of the statement, so
    // one statement is one touch event with both fingers in it.
    QTest::touchEvent(zoom, screen).press(0, QPoint(100, 200)).press(1, QPoint(200, 200));
    // The fingers go from 100 pixels apart to 200 with their middle still at (150, 200), hence a
    // scale of 2.
    QTest::touchEvent(zoom, screen).move(0, QPoint(50, 200)).move(1, QPoint(250, 200));  // twice as far apart
    EXPECT_NEAR(zoom->transformation().m11(), 2.0, 0.01);
    EXPECT_TRUE(viewer->isZoomed());
    QTest::touchEvent(zoom, screen).release(0, QPoint(50, 200)).release(1, QPoint(250, 200));
}

TEST_F(MediaViewerTest, TheWheelZoomsAPictureEightTimesAtMost) {
    MediaViewerPage* viewer = open({picture("w.jpg")});
    auto* zoom = qobject_cast<ZoomPicture*>(viewer->pager()->page(0));
    ASSERT_NE(zoom, nullptr);
    const QPoint middle = zoom->rect().center();
    // An angle of 480 is four ordinary wheel notches of 120, and twenty such turns go far beyond
    // the limit. The scale must land on exactly 8, not stop somewhere short of it.
    for (int i = 0; i < 20; ++i) {
        QWheelEvent wheel(middle, zoom->mapToGlobal(middle), {}, QPoint(0, 480), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(zoom, &wheel);
    }
    EXPECT_DOUBLE_EQ(zoom->transformation().m11(), 8.0);
}

TEST_F(MediaViewerTest, OneFingerMovesAZoomedPictureAndATapMovesNothing) {
    MediaViewerPage* viewer = open({picture("q.jpg")});
    auto* zoom = qobject_cast<ZoomPicture*>(viewer->pager()->page(0));
    ASSERT_NE(zoom, nullptr);
    static QPointingDevice* screen = QTest::createTouchDevice();
    // Press and release are separate statements so that they arrive as two events, with no
    // movement between them.
    const auto tap = [&](QPoint at) {
        QTest::touchEvent(zoom, screen).press(0, at);
        QTest::touchEvent(zoom, screen).release(0, at);
    };
    // Three quick taps on one point also contain a double tap, so both gestures are covered.
    tap(QPoint(150, 200));
    tap(QPoint(150, 200));
    tap(QPoint(150, 200));
    EXPECT_TRUE(zoom->transformation().isIdentity()) << "taps at rest neither zoom nor move";

    // A pinch about (150, 200) keeps the point under the fingers' middle where it was.
    QTest::touchEvent(zoom, screen).press(0, QPoint(100, 200)).press(1, QPoint(200, 200));
    QTest::touchEvent(zoom, screen).move(0, QPoint(50, 200)).move(1, QPoint(250, 200));
    QTest::touchEvent(zoom, screen).release(0, QPoint(50, 200)).release(1, QPoint(250, 200));
    // Kept as the base for the drag, because the pinch has already shifted the picture: doubling
    // about (150, 200) needs an offset of about (-150, -200) to leave that point in place.
    const QTransform pinched = zoom->transformation();
    ASSERT_NEAR(pinched.m11(), 2.0, 0.01);
    EXPECT_NEAR(pinched.map(QPointF(150, 200)).x(), 150, 0.5);
    EXPECT_NEAR(pinched.map(QPointF(150, 200)).y(), 200, 0.5);

    // One finger goes from (200, 250) to (260, 290) in two moves, so the offset has to grow by 60
    // and 40 in all while the scale stays at 2.
    QTest::touchEvent(zoom, screen).press(0, QPoint(200, 250));
    QTest::touchEvent(zoom, screen).move(0, QPoint(230, 270));
    QTest::touchEvent(zoom, screen).move(0, QPoint(260, 290));
    QTest::touchEvent(zoom, screen).release(0, QPoint(260, 290));
    EXPECT_NEAR(zoom->transformation().dx() - pinched.dx(), 60, 0.5) << "moved by the drag";
    EXPECT_NEAR(zoom->transformation().dy() - pinched.dy(), 40, 0.5);
    EXPECT_NEAR(zoom->transformation().m11(), 2.0, 0.01);

    const QTransform dragged = zoom->transformation();
    tap(QPoint(120, 120));
    tap(QPoint(120, 120));
    EXPECT_EQ(zoom->transformation(), dragged) << "a tap and a double tap leave a zoomed picture where it is";
    EXPECT_TRUE(viewer->isZoomed());
}

TEST_F(MediaViewerTest, AnEmptyListOpensNothing) {
    // Remembered so that the test can tell that the page on top is still the same one.
    QWidget* before = nav.current()->widget();
    EXPECT_EQ(open({}), nullptr);
    EXPECT_EQ(nav.current()->widget(), before);
    MediaViewerPage page({}, {});  // built straight, it shows nothing and does not fail
    page.resize(400, 600);
    page.show();
    time.advance(milliseconds(0));
}

TEST_F(MediaViewerTest, AVideoPlaysInTheViewer) {
    FakeMediaPlayers players{{.length = std::chrono::seconds(5), .videoSize = QSize(640, 360)}};
    ViewableMedia clip;
    clip.isVideo = true;
    // The clip has a local path and not just an address, so unlike the network video it keeps its
    // Share button.
    clip.path = "/videos/clip.mp4";
    clip.name = "clip.mp4";
    MediaViewerPage* viewer = open({clip});
    EXPECT_TRUE(probe.find("Share"));
    probe.click("Play video", QAccessible::Button);
    auto* video = viewer->findChild<InlineVideo*>("video0");
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(probe.waitFor([&] { return video->controller() && video->controller()->isPlaying(); }));
}

class PictureViewTest : public ::testing::Test {
protected:
    // Returns the state in which loading ended, shown or broken. The wait runs on real time, up to
    // 20 seconds, because the worker thread does not follow the virtual clock. The host owns the
    // views, so those from earlier calls stay until the test ends.
    PictureView::State drawn(PictureView::Source source) {
        auto* view = new PictureView(std::move(source), {}, &host);
        view->resize(200, 200);
        view->show();
        // Decoding runs in a worker thread: wait for its answer on the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->state() != PictureView::State::loading; }, 20000));
        return view->state();
    }

    VirtualTime time;
    QWidget host;
};

TEST_F(PictureViewTest, WhatCannotBeDecodedShowsTheBrokenPicture) {
    host.show();
    const QByteArray good = jpeg(300, 200);
    EXPECT_EQ(drawn({.bytes = good}), PictureView::State::shown);
    // Half a file still has a valid header and its upper rows. It counts as broken all the same,
    // so a partly decoded picture is not shown.
    EXPECT_EQ(drawn({.bytes = good.left(good.size() / 2)}), PictureView::State::broken);
    EXPECT_EQ(drawn({.bytes = QByteArray(2000, '\x5a')}), PictureView::State::broken);
    // Empty data must end in the broken state too and not stay loading for good.
    EXPECT_EQ(drawn({.bytes = QByteArray()}), PictureView::State::broken);
    EXPECT_EQ(drawn({.path = QString("/no/such/picture.jpg")}), PictureView::State::broken);
}

TEST_F(PictureViewTest, AFailingLoaderWithoutAnAddressEndsBroken) {
    host.show();
    ViewableMedia item;
    item.name = "kept.jpg";
    // The unreachable co_return makes this a coroutine, so the failure arrives when the task is
    // awaited, as it would from a real loader.
    item.pictureFile = []() -> QCoro::Task<std::optional<QString>> {
        throw std::runtime_error("offline");
        co_return std::nullopt;
    };
    auto* kept = qobject_cast<KeptPicture*>(viewableImage(item, {}, &host));
    ASSERT_NE(kept, nullptr);
    kept->resize(200, 200);
    kept->show();
    time.advance(milliseconds(0));
    ASSERT_TRUE(kept->resolved().has_value());
    // With no address to fall back on, the failed loader resolves to empty bytes, and the inner
    // view then ends broken just as it does for empty data.
    EXPECT_EQ(kept->resolved()->bytes, QByteArray());
    auto* view = kept->findChild<PictureView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->state() != PictureView::State::loading; }, 20000));
    EXPECT_EQ(view->state(), PictureView::State::broken);
}

TEST_F(PictureViewTest, AFailingLoaderFallsBackToTheNetworkPictureWithItsHeaders) {
    host.show();
    QTemporaryDir dir;
    const QString file = dir.filePath("remote.jpg");
    {
        // The inner block destroys the file object, which flushes and closes the file before the
        // service has to read it.
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(jpeg(320, 240));
    }
    TestService service;
    ASSERT_TRUE(service.start());
    service.store("media files")["remote.jpg"] = {{"path", file.toStdString()}, {"mime", "image/jpeg"}};
    ViewableMedia item;
    item.name = "remote.jpg";
    item.url = service.baseUrl() + "/test-media/remote.jpg";
    item.headers = {{"Authorization", "Bearer post-token"}};
    item.pictureFile = []() -> QCoro::Task<std::optional<QString>> {
        throw std::runtime_error("cache unavailable");
        co_return std::nullopt;
    };
    // The source is 320 pixels wide and a cache width of 160 is asked for, so the decoded picture
    // must come out at half its width.
    auto* kept = qobject_cast<KeptPicture*>(viewableImage(item, {.cacheWidth = 160}, &host));
    ASSERT_NE(kept, nullptr);
    kept->resize(200, 200);
    kept->show();
    time.advance(milliseconds(0));
    auto* view = kept->findChild<PictureView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->state() != PictureView::State::loading; }, 20000));
    EXPECT_EQ(view->state(), PictureView::State::shown);
    EXPECT_EQ(view->picture().width(), 160);
    const QList<LoggedRequest> asked = service.requestsTo("GET", "/test-media/remote.jpg");
    // One request in all: the fallback must not fetch the picture twice.
    ASSERT_EQ(asked.size(), 1);
    bool sentHeader = false;
    // Header names are compared in lower case because HTTP does not distinguish case in them; the
    // value has to match exactly.
    for (const auto& [name, value] : asked[0].headers)
        if (name.toLower() == "authorization" && value == "Bearer post-token") sentHeader = true;
    EXPECT_TRUE(sentHeader);
}

}  // namespace

TEST(PagerArrowsTest, ArrowsAndArrowKeysFollowThePosition) {
    // The arrows show when there is more than one page. Previous is enabled above index 0 and next
    // below the last index, so with three pages only index 1 has both.
    const struct {
        int count, index;
        bool arrowsShown, previous, next;
    } cases[] = {
        {1, 0, false, false, false},
        {3, 0, true, false, true},
        {3, 1, true, true, true},
        {3, 2, true, true, false},
    };
    for (const auto& c : cases) {
        PagerArrows pager(c.count, c.index, [](int, QWidget* parent) { return new QLabel(parent); });
        pager.resize(300, 200);
        pager.show();
        const std::string at = std::to_string(c.index) + " of " + std::to_string(c.count);
        EXPECT_EQ(pager.previousArrow()->isVisible(), c.arrowsShown) << at;
        EXPECT_EQ(pager.previousArrow()->isEnabled(), c.previous) << at;
        EXPECT_EQ(pager.nextArrow()->isEnabled(), c.next) << at;
        pager.setFocus();
        QTest::keyClick(&pager, Qt::Key_Left);
        EXPECT_EQ(pager.index(), c.previous ? c.index - 1 : c.index) << at;
        QTest::keyClick(&pager, Qt::Key_Right);
        QTest::keyClick(&pager, Qt::Key_Right);
        // The pager has had one step left and two right, each held to the list. From index 2 of 3
        // that is 1, then 2, and the last step stays at 2; with a single page it is 0 throughout.
        const int furthest = std::min(c.count - 1, (c.previous ? c.index - 1 : c.index) + 2);
        EXPECT_EQ(pager.index(), furthest) << at;
        QTest::keyClick(&pager, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(pager.index(), furthest) << "a modified arrow is not a page step: " << at;
    }
}
