// The video view offscreen: pictures of its track are drawn to cover it, mirrored for the
// self view, as they came and at a few times the cost of painting them alone.
#include "chat_advanced/src/calls/ui/call_self_view.h"
#include "chat_advanced/src/calls/ui/call_video_view.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <ctime>

#include <gtest/gtest.h>

namespace velto::test {
namespace {

// A picture red on its left half and blue on its right.
VideoFrame halves(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(0, 0, width / 2, height, Qt::red);
    return VideoFrame{picture};
}

QColor seenAt(QWidget& view, QPoint at) { return view.grab().toImage().pixelColor(at); }

TEST(CallVideoView, DrawsItsTracksPicturesToCoverItAndMirrorsTheSelfView) {
    auto track = std::make_shared<MediaStreamTrack>(QStringLiteral("video"), QStringLiteral("remote"));
    CallVideoView far(false);
    CallVideoView self(true);
    for (CallVideoView* view : {&far, &self}) {
        view->resize(200, 100);
        view->showTrack(track);
    }
    const VideoFrame frame = halves(64, 48);
    track->deliverFrame(frame);
    EXPECT_EQ(far.picture().constBits(), frame.picture.constBits());  // shown as it came, not copied
    EXPECT_EQ(seenAt(far, {20, 50}), QColor(255, 0, 0));
    EXPECT_EQ(seenAt(far, {180, 50}), QColor(0, 0, 255));
    EXPECT_EQ(seenAt(self, {20, 50}), QColor(0, 0, 255));  // mirrored

    // Another track: the old one's pictures no longer count.
    far.showTrack(std::make_shared<MediaStreamTrack>(QStringLiteral("video"), QStringLiteral("remote")));
    track->deliverFrame(halves(32, 32));
    EXPECT_TRUE(far.picture().isNull());
}

// Process CPU time (every thread's: Qt's painter spreads large drawing over threads), in ns.
qint64 processNanos() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A 720p picture of the far side on the call page, against QPainter drawing the same picture on a
// target the view's size. Turning each picture into another format and copying it on the UI loop
// cost more than seven times the paint.
TEST(CallVideoView, AFramesCostIsAFewTimesPaintingThePictureAlone) {
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the cost of a frame against a bare paint is measured in optimised builds";
#endif
    constexpr int w = 1280;
    constexpr int h = 720;
    auto track = std::make_shared<MediaStreamTrack>(QStringLiteral("video"), QStringLiteral("remote"));
    CallVideoView view(false);
    view.resize(w, h);
    view.showTrack(track);
    const VideoFrame frames[] = {halves(w, h), halves(w, h)};
    QImage screen(w, h, QImage::Format_ARGB32_Premultiplied);
    // The least time of batches taken by turns, so that a busy moment of the machine counts for neither.
    double floor = 1e18;
    double ours = 1e18;
    for (int batch = 0; batch < 15; ++batch) {
        qint64 start = processNanos();
        for (int i = 0; i < 10; ++i) {
            QPainter painter(&screen);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(0, 0, w, h), frames[i % 2].picture);
        }
        floor = std::min(floor, double(processNanos() - start) / 10);
        start = processNanos();
        for (int i = 0; i < 10; ++i) {
            track->deliverFrame(frames[i % 2]);
            view.render(&screen);
        }
        ours = std::min(ours, double(processNanos() - start) / 10);
    }
    EXPECT_LE(ours, 3 * floor) << ours / 1e6 << " ms against painting alone " << floor / 1e6 << " ms";
}

TEST(CallSelfView, ItsSizeIsHeldInsideEveryPageSize) {
    struct Case {
        QSize page;
        int diameter;
        QPoint corner;
    };
    const std::vector<Case> cases = {
        {{360, 640}, 140, {360 - 140 - 16, 16}},
        {{1280, 720}, 140, {1280 - 140 - 16, 16}},
        {{120, 100}, 95, {120 - 95 - 16, 100 - 95}},  // the most is 95 percent of the shorter side
        {{30, 30}, 40, {0, 0}},                 // never below 40, kept at the corner
    };
    for (const Case& c : cases) {
        QWidget page;
        page.resize(c.page);
        CallSelfView self(&page);
        EXPECT_EQ(self.diameter(), c.diameter) << c.page.width() << "x" << c.page.height();
        EXPECT_EQ(self.geometry().topLeft(), c.corner) << c.page.width() << "x" << c.page.height();
    }
}

TEST(CallSelfView, DoubleClicksStepThroughItsSizesAndTheWheelResizesItAboutItsCentre) {
    QWidget page;
    page.resize(360, 640);
    CallSelfView self(&page);
    page.show();
    std::vector<int> steps;
    for (int i = 0; i < 5; ++i) {
        QTest::mouseDClick(&self, Qt::LeftButton, {}, QPoint(self.width() / 2, self.height() / 2));
        steps.push_back(self.diameter());
    }
    EXPECT_EQ(steps, (std::vector<int>{160, 260, 342, 100, 160}));
    for (const int diameter : steps) EXPECT_LE(diameter, CallSelfView::mostOn(page.size()));
    EXPECT_TRUE(page.rect().contains(self.geometry()));

    const QPointF centre = QRectF(self.geometry()).center();
    QWheelEvent down(QPointF(80, 80), self.mapToGlobal(QPointF(80, 80)), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase,
                     false);
    QApplication::sendEvent(&self, &down);
    EXPECT_EQ(self.diameter(), 130);  // a quarter of the scroll off
    EXPECT_NEAR(QRectF(self.geometry()).center().x(), centre.x(), 1.0);
    self.resizeTo(5000);
    EXPECT_EQ(self.diameter(), 342);
    EXPECT_TRUE(page.rect().contains(self.geometry()));
}

TEST(CallSelfView, AFingerMovesItAndTwoFingersResizeItWithinItsBounds) {
    QWidget page;
    page.resize(360, 640);
    CallSelfView self(&page);
    page.show();
    QPointingDevice* screen = QTest::createTouchDevice();
    const QPoint start = self.geometry().topLeft();
    const QPoint middle(self.width() / 2, self.height() / 2);
    QTest::touchEvent(&self, screen).press(0, middle);
    QTest::touchEvent(&self, screen).move(0, middle + QPoint(-60, 40));
    QTest::touchEvent(&self, screen).release(0, middle + QPoint(-60, 40));
    EXPECT_EQ(self.geometry().topLeft(), start + QPoint(-60, 40));
    EXPECT_EQ(self.diameter(), CallSelfView::startDiameter);

    // Fingers twice as far apart double it; spread wide, it stops at the most the page allows.
    const QPoint centre(self.width() / 2, self.height() / 2);
    QTest::touchEvent(&self, screen).press(0, centre - QPoint(20, 0)).press(1, centre + QPoint(20, 0));
    QTest::touchEvent(&self, screen).move(0, centre - QPoint(40, 0)).move(1, centre + QPoint(40, 0));
    EXPECT_EQ(self.diameter(), 2 * CallSelfView::startDiameter);
    QTest::touchEvent(&self, screen).move(0, centre - QPoint(400, 0)).move(1, centre + QPoint(400, 0));
    EXPECT_EQ(self.diameter(), CallSelfView::mostOn(page.size()));
    QTest::touchEvent(&self, screen).release(0, centre - QPoint(400, 0)).release(1, centre + QPoint(400, 0));
    EXPECT_TRUE(page.rect().contains(self.geometry()));

    // A touch that starts outside the circle is not its own.
    const QRect before = self.geometry();
    QTest::touchEvent(&self, screen).press(0, QPoint(1, 1));
    QTest::touchEvent(&self, screen).move(0, QPoint(100, 100));
    QTest::touchEvent(&self, screen).release(0, QPoint(100, 100));
    EXPECT_EQ(self.geometry(), before);
}

}  // namespace
}  // namespace velto::test
