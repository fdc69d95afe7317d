// The selfie frame: its plan for screens without and with a cut-out, the count of open
// cameras, the status-bar hold of several frames, and the still lens without animations.
#include "toolkit/src/animations.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/overlays/electric_hole.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <cmath>
#include <optional>
#include <vector>
#include <gtest/gtest.h>

using namespace velto;

namespace {
using Type = DisplayFeature::Type;
// All plans below are made for this logical screen, so the top middle lies at x 200 and the middle
// of the left side at y 400.
constexpr QSizeF phone(400, 800);
}  // namespace

// The expected numbers hang together. The glow is 3.2 times the cut-out radius (3.2 * 7 = 22.4),
// the band is the lens centre plus the glow plus 6 (28 + 22.4 + 6 = 56.4), and the word size is
// 0.42 of the band (23.688). A change to one of them in the plan therefore moves several
// expectations here.
TEST(SelfiePlan, WithoutCutOutTheLensStandsAtTheTopMiddle) {
    const SelfiePlan plan = SelfiePlan::make(phone, {}, {});
    EXPECT_EQ(plan.edge, SelfiePlan::Edge::top);
    EXPECT_FALSE(plan.hasCutout);
    EXPECT_EQ(plan.centre, QPointF(200, 28));
    EXPECT_DOUBLE_EQ(plan.cutout, 7);
    EXPECT_DOUBLE_EQ(plan.lensRadius(), 7);
    EXPECT_DOUBLE_EQ(plan.glow, 22.4);
    EXPECT_DOUBLE_EQ(plan.band, 56.4);
    // The margins run left, top, right, bottom: the edge that holds the lens gets the whole band,
    // the other three the plain 12.
    EXPECT_EQ(plan.insets, QMarginsF(12, 56.4, 12, 12));
    // The bar ends 0.6 of a word size below the lens centre: 28 + 0.6 * 23.688 = 42.2128.
    EXPECT_NEAR(plan.blackBar, 42.2128, 1e-9);
    EXPECT_NEAR(plan.wordSize, 23.688, 1e-9);
}

// Where the frame draws its product words' ink in the band over the lens: the leftmost and
// rightmost pink column on each side of the lens, or none.
struct WordInk {
    // Each pair holds the first and last pink column in picture pixels. An empty optional means
    // that no word was drawn on that side.
    std::optional<std::pair<int, int>> left, right;
};
// Needs a frame that has a plan, because the plan is dereferenced unchecked. The columns are
// picture pixels and are compared with the plan's logical coordinates, so both agree at a pixel
// ratio of 1.
WordInk wordInkOf(VeltoSelfieFrame& frame) {
    // The grab comes before the plan is read, since grabbing delivers a pending resize and the
    // plan has to belong to the size that was drawn.
    const QImage picture = frame.grab().toImage();
    const SelfiePlan& plan = *frame.plan();
    WordInk ink;
    for (int x = 0; x < picture.width(); ++x) {
        bool pink = false;
        // Only the rows of the band are searched (56 of them for a band of 56.4), and one pink
        // pixel settles the column.
        for (int y = 0; y < int(plan.band) && !pink; ++y) {
            const QColor c = picture.pixelColor(x, y);
            // Pink is strong in red and blue and weak in green: white fails on green, black fails
            // on red.
            pink = c.red() > 150 && c.green() < 130 && c.blue() > 150;
        }
        if (!pink) continue;
        // The reference lets one line below update either side. A column exactly on the centre
        // counts as right.
        auto& side = x < plan.centre.x() ? ink.left : ink.right;
        // The columns come in rising order, so the first one found stays and the last one moves:
        // pink at 80, 81 and 95 gives (80, 95).
        side = side ? std::pair(side->first, x) : std::pair(x, x);
    }
    return ink;
}

TEST(SelfieFrame, DrawsItsWordsBesideTheLensAndLeavesOutWhatWouldTouchTheEdge) {
    VirtualTime time;
    AnimationsOff still;
    VeltoSelfieFrame frame(new QLabel("Camera"), true);
    frame.resize(400, 800);
    ASSERT_TRUE(frame.plan());
    const WordInk ink = wordInkOf(frame);
    // A copy, so that the checks below keep comparing with the 400 px plan.
    const SelfiePlan plan = *frame.plan();  // drawn at the new size
    ASSERT_DOUBLE_EQ(plan.centre.x(), 200);
    // An assertion rather than an expectation, because the next lines dereference both sides.
    ASSERT_TRUE(ink.left && ink.right) << "Velto left of the lens, Rorid right of it";
    // With a glow of 22.4 the clear zone reaches 23.52 to each side of 200. Allowing one pixel,
    // Velto must end by 177.48 and Rorid may start from 222.48.
    EXPECT_LE(ink.left->second, plan.centre.x() - 1.05 * plan.glow + 1) << "Velto ends clear of the glow";
    EXPECT_GE(ink.right->first, plan.centre.x() + 1.05 * plan.glow - 1) << "Rorid starts clear of the glow";
    // Both words keep at least 8 px from the outer edges, that is within 8 and 392.
    EXPECT_GT(ink.left->first, 8);
    EXPECT_LT(ink.right->second, 400 - 8);

    // The top middle is now at 75, and less the 23.52 of the clear zone only about 51 px remain on
    // each side. A word that does not fit must be left out whole, not cut.
    frame.resize(150, 800);
    const WordInk narrow = wordInkOf(frame);
    EXPECT_FALSE(narrow.left) << "no room for Velto";
    EXPECT_FALSE(narrow.right) << "no room for Rorid";
}

TEST(SelfiePlan, ACircularCutOutAtTheTopTakesTheLens) {
    // The hole is 40 px wide with its centre at (200, 30), so its radius is 20. Glow and band
    // follow as without a cut-out: 3.2 * 20 = 64 and 30 + 64 + 6 = 100. The lens is drawn smaller
    // than the hole, 16 to 20.
    const SelfiePlan plan = SelfiePlan::make(phone, QMarginsF(0, 24, 0, 0), {{Type::cutout, {180, 10, 40, 40}}});
    EXPECT_TRUE(plan.hasCutout);
    EXPECT_DOUBLE_EQ(plan.cutout, 20);
    EXPECT_DOUBLE_EQ(plan.lensRadius(), 16);
    EXPECT_DOUBLE_EQ(plan.glow, 64);
    EXPECT_DOUBLE_EQ(plan.band, 100);
    // 0.42 of the band would be 42, so this expects the upper limit of the word size.
    EXPECT_DOUBLE_EQ(plan.wordSize, 26);
    // The bar reaches 4 px past the lower edge of the hole at 50, and so beyond the safe area of
    // 24.
    EXPECT_DOUBLE_EQ(plan.blackBar, 54);
}

TEST(SelfiePlan, CutOutsThatAreNoCameraHoleArePassedOver) {
    const SelfiePlan standard = SelfiePlan::make(phone, {}, {});
    // Each feature misses on one point. The pill and the large square are centred on x 200 near
    // the top, the small square is round enough but centred on x 30, the fold has a good size and
    // place but another type, and the last one lies wholly above the screen.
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
    // Whole plans are compared, so a passed-over feature may not leave a trace in any field that
    // equality covers.
    for (const Case& c : cases) EXPECT_EQ(SelfiePlan::make(phone, {}, {c.feature}), standard) << c.what;

    // The centre (20, 400) is the middle of the left side. The band then moves to the left inset
    // and the top falls back to 12.
    const SelfiePlan left = SelfiePlan::make(phone, QMarginsF(0, 20, 0, 0), {{Type::cutout, {10, 390, 20, 20}}});
    EXPECT_EQ(left.edge, SelfiePlan::Edge::left);
    EXPECT_DOUBLE_EQ(left.insets.left(), left.band);
    EXPECT_DOUBLE_EQ(left.insets.top(), 12);
    EXPECT_DOUBLE_EQ(left.blackBar, 20) << "only the top safe area";
}

TEST(SelfieFrame, FollowsTheCameraCountUnlessThePageSays) {
    VirtualTime time;
    // Closing with no camera open must leave the count at 0, or the next opening would not bring
    // it to 1. The count is static, so this test also ends with it back at 0.
    VeltoSelfieFrame::cameraClosed();
    EXPECT_EQ(VeltoSelfieFrame::camerasOn().value(), 0);
    // Without the second argument a frame follows the count; with true or false the page decides.
    VeltoSelfieFrame automatic(new QLabel("Camera"));
    VeltoSelfieFrame never(new QLabel("Scanner"), false);
    automatic.resize(400, 800);
    EXPECT_FALSE(automatic.plan());
    VeltoSelfieFrame::cameraOpened();
    VeltoSelfieFrame::cameraOpened();
    // Two opened and one closed leaves 1, so the frame stays while another camera still runs.
    VeltoSelfieFrame::cameraClosed();
    EXPECT_EQ(VeltoSelfieFrame::camerasOn().value(), 1);
    EXPECT_TRUE(automatic.plan());
    EXPECT_FALSE(never.plan()) << "a page that passes false keeps no frame";
    VeltoSelfieFrame::cameraClosed();
    EXPECT_FALSE(automatic.plan());
}

TEST(SelfieFrame, TheStatusBarReturnsOnlyAfterTheLastFrameIsOff) {
    VirtualTime time;
    // Lets work that is already queued run first, so that it cannot reach the recording hook set
    // below.
    settleEventLoop();
    // Puts the hooks back at the end of the test, since the lambda refers to a local vector.
    ScopedRestore scope(SelfieStatusBar::hooks);
    std::vector<bool> told;
    SelfieStatusBar::hooks.setHidden = [&](bool hidden) { told.push_back(hidden); };
    {
        VeltoSelfieFrame one(new QLabel("a"), true);
        settleEventLoop();
        {
            VeltoSelfieFrame two(new QLabel("b"), true);
            EXPECT_EQ(SelfieStatusBar::held(), 2);
        }
        // Gives a wrong report from the second frame's end the chance to arrive; the first frame
        // still holds the bar.
        settleEventLoop();
        EXPECT_TRUE(SelfieStatusBar::hidden());
    }
    settleEventLoop();
    // Two reports for two frames: the first hold hides the bar, the last release shows it, and the
    // second frame adds nothing.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    {
        // The event loop does not run between the hold and its release, so by the time it does
        // there is no change left to report.
        VeltoSelfieFrame blink(new QLabel("c"), true);
    }
    settleEventLoop();
    EXPECT_EQ(told.size(), 2u) << "on and off within one frame never reaches the platform";
}

TEST(ElectricHole, MovesOnceAnimationsAreTurnedOnAndGoesOnFromWhereItStood) {
    VirtualTime time;
    AnimationsOff still;
    ElectricHole hole(7, 22.4, false);
    hole.resize(58, 58);
    hole.show();
    // If the clock counted from the show, this second would turn up in the quarter loop measured
    // below.
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(hole.clock(), 0) << "shown while animations are off";

    Animations::setEnabled(true);
    time.advance(std::chrono::milliseconds(ElectricHole::loopMs / 4));
    EXPECT_NEAR(hole.clock(), 0.25, 0.01) << "it started with the switch";

    Animations::setEnabled(false);
    time.advance(std::chrono::seconds(3));
    EXPECT_NEAR(hole.clock(), 0.25, 0.01);
    Animations::setEnabled(true);
    // The loop goes on from 0.25 to 0.5. The three seconds spent switched off would show up here
    // if they counted.
    time.advance(std::chrono::milliseconds(ElectricHole::loopMs / 4));
    EXPECT_NEAR(hole.clock(), 0.5, 0.01) << "the pause took nothing off the loop";

    // Hiding pauses the clock as well. Ending at 0.75 keeps the whole test within one loop, so no
    // wrap to 0 blurs the comparison.
    hole.hide();
    time.advance(std::chrono::seconds(2));
    hole.show();
    time.advance(std::chrono::milliseconds(ElectricHole::loopMs / 4));
    EXPECT_NEAR(hole.clock(), 0.75, 0.01) << "nor did being hidden";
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
    // The same dip comes just after the start of each quarter, at 0.02, 0.27, 0.52 and 0.77.
    for (double t : {0.0, 0.25, 0.5, 0.75}) EXPECT_EQ(ElectricHole::flicker(t + 0.08 / 4), 0.2) << t;
}

namespace {

// A plain normal blur of `sigma` pixels over a premultiplied picture, clear outside it.
QImage gaussian(const QImage& picture, double sigma) {
    // Three sigma on each side hold about 99.7 % of a normal curve. A sigma of 2 gives radius 6
    // and 13 weights.
    const int radius = int(std::ceil(3 * sigma));
    std::vector<double> kernel(size_t(2 * radius + 1));
    double total = 0;
    for (int i = -radius; i <= radius; ++i) total += kernel[size_t(i + radius)] = std::exp(-i * i / (2 * sigma * sigma));
    // Brings the sum of the weights to 1; otherwise the blur would change the overall brightness.
    for (double& k : kernel) k /= total;
    const int w = picture.width(), h = picture.height();
    // Four channels per pixel, row after row, in doubles, so that rounding happens once at the
    // end.
    std::vector<double> in(size_t(w * h * 4)), mid(in.size(), 0), out(in.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Stepping by 4 bytes requires a 32-bit format. The order of the channels does not
            // matter, as all four are treated alike.
            const uchar* b = picture.constScanLine(y) + 4 * x;
            for (int ch = 0; ch < 4; ++ch) in[size_t((y * w + x) * 4 + ch)] = b[ch];
        }
    // A normal blur splits into a pass along the rows and one along the columns: at radius 6 that
    // is 26 reads per pixel instead of 169.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int i = -radius; i <= radius; ++i) {
                const int from = x + i;
                // Skipped neighbours keep their weight out of the sum, so ink near the border
                // fades as if clear pixels lay outside.
                if (from < 0 || from >= w) continue;
                for (int ch = 0; ch < 4; ++ch)
                    mid[size_t((y * w + x) * 4 + ch)] += kernel[size_t(i + radius)] * in[size_t((y * w + from) * 4 + ch)];
            }
    for (int y = 0; y < h; ++y)
        for (int i = -radius; i <= radius; ++i) {
            const int from = y + i;
            if (from < 0 || from >= h) continue;
            for (int x = 0; x < w; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    out[size_t((y * w + x) * 4 + ch)] += kernel[size_t(i + radius)] * mid[size_t((from * w + x) * 4 + ch)];
        }
    QImage blurred(picture.size(), QImage::Format_ARGB32_Premultiplied);
    // Without the ratio the blurred picture would be drawn at another logical size than its
    // source.
    blurred.setDevicePixelRatio(picture.devicePixelRatio());
    for (int y = 0; y < h; ++y) {
        uchar* b = blurred.scanLine(y);
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 4; ++ch) b[4 * x + ch] = uchar(std::clamp(std::lround(out[size_t((y * w + x) * 4 + ch)]), 0L, 255L));
    }
    return blurred;
}

QImage clearSquare(int side) {
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    picture.fill(Qt::transparent);
    return picture;
}

// The mean difference of the channels over the pixels that either picture inks.
double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Pixels that are nearly clear in both pictures are left out, or a large empty margin
            // would pull the mean towards 0 and hide a difference.
            if (qAlpha(p) < 8 && qAlpha(q) < 8) continue;
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                   std::abs(qAlpha(p) - qAlpha(q));
            count += 4;
        }
    return count ? sum / count : 0;
}

}  // namespace

TEST(ElectricHole, ItsGlowsStreakLightningAndRingAreBlurredAsANormalBlurWould) {
    using Layer = HoleLayers::Layer;
    // The default lens and the one of a 40 px cut-out; clock values of full, half and faint flicker.
    const HoleLayers::Shape shapes[] = {{7, 22.4, false}, {20, 64, true}};
    const double clocks[] = {0.0, 0.16, 0.12};
    // Pins the three strengths, so that a change to the flicker cannot quietly turn these clocks
    // into three similar cases.
    ASSERT_EQ(ElectricHole::flicker(0.16), 0.5);
    ASSERT_EQ(ElectricHole::flicker(0.12), 0.05);
    for (const HoleLayers::Shape& shape : shapes) {
        // The squares are 59 px (2.6 * 22.4 = 58.24) and 167 px (2.6 * 64 = 166.4) wide.
        const int side = int(std::ceil(2.6 * shape.glow));
        const QRectF square(0, 0, side, side);
        // The two differ only in the blur handed in. Both live through all clocks of a shape, so
        // layers kept from an earlier clock are compared as well.
        HoleLayers ours, reference(gaussian);
        for (const double t : clocks) {
            for (const Layer layer : {Layer::softGlow, Layer::innerGlow, Layer::streak, Layer::lightning, Layer::ring}) {
                QImage got = clearSquare(side), want = clearSquare(side);
                {
                    // The inner block ends the painter before the picture is read.
                    QPainter p(&got);
                    ours.paintLayer(p, layer, square, shape, t);
                }
                {
                    QPainter p(&want);
                    reference.paintLayer(p, layer, square, shape, t);
                }
                EXPECT_LT(meanDifference(got, want), 3) << "lens " << shape.glow << ", layer " << int(layer) << ", t " << t;
            }
            QImage got = clearSquare(side), want = clearSquare(side);
            {
                QPainter p(&got);
                ours.paint(p, square, shape, t);
            }
            {
                QPainter p(&want);
                reference.paint(p, square, shape, t);
            }
            // The layers are also compared together, since small differences could add up where
            // they overlap.
            EXPECT_LT(meanDifference(got, want), 3) << "whole lens " << shape.glow << ", t " << t;
        }
    }
}

TEST(ElectricHole, KeepsItsBlurredLayersUntilTheSizeOrTheBoltsChange) {
    HoleLayers layers;
    const HoleLayers::Shape shape{7, 22.4, false};
    QImage screen = clearSquare(60);
    QPainter p(&screen);
    layers.paint(p, QRectF(0, 0, 58, 58), shape, 0);
    const int first = layers.rebuilds();
    EXPECT_EQ(first, 5) << "each blurred layer once";
    // The flicker falls from 1.0 at clock 0 to 0.2 here, yet nothing may be blurred again.
    layers.paint(p, QRectF(0, 0, 58, 58), shape, 0.016);  // the same bolts, another flicker
    ASSERT_EQ(ElectricHole::flicker(0.016), 0.2);
    EXPECT_EQ(layers.rebuilds(), first) << "a flicker only changes opacities";
    // 0.016 lies just below 1/60 of the loop, while 1.5 / 60 = 0.025 lies in the middle of the
    // next sixtieth.
    layers.paint(p, QRectF(0, 0, 58, 58), shape, 1.5 / 60);
    EXPECT_EQ(layers.rebuilds(), first + 1) << "new bolts: the lightning alone again";
    // The clock stays the same, so the five rebuilds come from the size alone; with the earlier
    // one for the bolts that makes 6.
    layers.paint(p, QRectF(0, 0, 60, 60), {8, 25.6, false}, 1.5 / 60);
    EXPECT_EQ(layers.rebuilds(), first + 6) << "another size: all of them once";
}
