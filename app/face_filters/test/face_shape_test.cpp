/*
 * Checks the geometry of a face built either from a sample rectangle or from an anchor point and
 * two eyes, with optional landmarks. All proportions are measured from the midpoint between the
 * eyes, in units of the eye distance, along an across and a down axis. Landmarks that are not
 * given, or outlines with too few points, are generated from these proportions. The later tests
 * cover the awkward inputs: eyes or cheeks in the wrong order, an upside-down face, eyes that
 * coincide and a mouth opened beyond its range.
 */
#include "face_filters/src/face_shape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velto {
namespace {

void expectNear(QPointF actual, QPointF expected, double within = 1e-9) {
    EXPECT_NEAR(actual.x(), expected.x(), within);
    EXPECT_NEAR(actual.y(), expected.y(), within);
}

// Here s is the expected eye distance, 0.21 of the shorter side, and eyeMid lies 0.56 of the way
// down the rectangle. For the third case that gives 0.21 · 60 = 12.6 and (-40 + 30, 0.56 · 300) =
// (-10, 168).
struct SampleCase {
    QRectF rect;
    double s;
    QPointF eyeMid;
};

TEST(FaceShape, SampleLandmarksForRectangles) {
    const std::vector<SampleCase> cases{
        {QRectF(0, 0, 100, 100), 21, {50, 56}},
        {QRectF(10, 20, 200, 100), 21, {110, 76}},
        {QRectF(-40, 0, 60, 300), 12.6, {-10, 168}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.s);
        const FaceShape shape = FaceShape::sample(c.rect);
        const auto at = [&](double x, double y) { return c.eyeMid + QPointF(x * c.s, y * c.s); };
        expectNear(shape.eyeA, at(-0.5, 0));
        expectNear(shape.eyeB, at(0.5, 0));
        expectNear(shape.nose, at(0, 0.62));
        expectNear(shape.mouth, at(0, 1.08));
        expectNear(shape.chin, at(0, 1.88));
        expectNear(shape.top, at(0, -1.15));
        expectNear(shape.cheekA, at(-0.72, 0.62));
        expectNear(shape.cheekB, at(0.72, 0.62));
        EXPECT_NEAR(shape.width, 2.15 * c.s, 1e-9);
        EXPECT_NEAR(shape.mouthWidth, 0.82 * c.s, 1e-9);
        expectNear(shape.across, {1, 0});
        expectNear(shape.down, {0, 1});
        expectNear(shape.local(shape.eyeA), {-0.5, 0});
    }
    // The same proportions as plain numbers, so that a mistake in the helper above cannot hide:
    // the nose is at 56 + 0.62 · 21 = 69.02 and the top at 56 - 1.15 · 21 = 31.85.
    const FaceShape square = FaceShape::sample(QRectF(0, 0, 100, 100));
    expectNear(square.nose, {50, 69.02});
    expectNear(square.top, {50, 31.85});
    expectNear(square.cheekA, {34.88, 69.02});
}

TEST(FaceShape, GeneratedOutlinesHaveTheirPointCounts) {
    const FaceShape shape = FaceShape::sample(QRectF(0, 0, 100, 100));
    EXPECT_EQ(shape.oval.size(), 36);
    EXPECT_EQ(shape.lips.size(), 20);
    EXPECT_EQ(shape.lipsInner.size(), 12);
    EXPECT_EQ(shape.eyeAOutline.size(), 16);
    EXPECT_EQ(shape.eyeBOutline.size(), 16);
    // The upper lip dips to −0.125 mouth widths in the middle; the first eye point lies across.
    const QPointF middle = shape.lips[5];
    EXPECT_NEAR((middle.y() - shape.mouth.y()) / shape.mouthWidth, -0.125, 1e-9);
    // The 16 points run round an ellipse from the across axis, so index 4 is a quarter turn on and
    // lies straight below the eye's centre.
    expectNear(shape.eyeAOutline[0], shape.eyeA + QPointF(0.2 * 21, 0));
    expectNear(shape.eyeAOutline[4], shape.eyeA + QPointF(0, 0.085 * 21));
}

TEST(FaceShape, GivenOutlinesAreKeptFromTheirFewestPoints) {
    const auto points = [](int n) {
        QList<QPointF> list;
        for (int i = 0; i < n; ++i) list.append(QPointF(i, 100 + i));
        return list;
    };
    // Pointers to members pair each optional landmark with the field it fills, so one loop covers
    // all five outlines.
    struct Case {
        int fewest;
        std::optional<QList<QPointF>> FaceLandmarks::*key;
        QList<QPointF> FaceShape::*field;
    };
    const std::vector<Case> cases{
        {8, &FaceLandmarks::oval, &FaceShape::oval},
        {6, &FaceLandmarks::lips, &FaceShape::lips},
        {4, &FaceLandmarks::lipsInner, &FaceShape::lipsInner},
        {6, &FaceLandmarks::eyeAOutline, &FaceShape::eyeAOutline},
        {6, &FaceLandmarks::eyeBOutline, &FaceShape::eyeBOutline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fewest);
        FaceLandmarks keys;
        // One point short of the minimum, the given outline must be dropped in favour of a
        // generated one; at exactly the minimum it must be kept point for point. An oval of 7
        // points is replaced, one of 8 stays.
        keys.*c.key = points(c.fewest - 1);
        EXPECT_NE(FaceShape::fromKeys({50, 90}, {40, 50}, {60, 50}, keys).*c.field, points(c.fewest - 1));
        keys.*c.key = points(c.fewest);
        EXPECT_EQ(FaceShape::fromKeys({50, 90}, {40, 50}, {60, 50}, keys).*c.field, points(c.fewest));
    }
}

// Eye A ends up as the one further left, so the eyes at x = 70 and x = 30 change places. The
// outline given for A has to travel with its eye to B, and the eye now called A gets a generated
// outline of 16 points.
TEST(FaceShape, EyesGivenRightToLeftSwapWithTheirOutlines) {
    FaceLandmarks keys;
    const QList<QPointF> right{{70, 50}, {71, 50}, {72, 50}, {73, 50}, {74, 50}, {75, 50}};
    keys.eyeAOutline = right;
    const FaceShape shape = FaceShape::fromKeys({50, 90}, {70, 50}, {30, 50}, keys);
    EXPECT_EQ(shape.eyeA, QPointF(30, 50));
    EXPECT_EQ(shape.eyeBOutline, right);
    EXPECT_EQ(shape.eyeAOutline.size(), 16);
}

TEST(FaceShape, AnchorDecidesWhichWayDownPoints) {
    const FaceShape upsideDown = FaceShape::fromKeys({50, 10}, {40, 50}, {60, 50});
    expectNear(upsideDown.down, {0, -1});
    // The anchor lies above the eyes, so down is (0, -1) and the chin is at 50 - 1.88 · 20 = 12.4.
    expectNear(upsideDown.chin, {50, 50 - 1.88 * 20});
}

TEST(FaceShape, CoincidingAndCloseEyesUseScaleOne) {
    // With both eyes on one point there is no direction or distance to derive, so the axes fall
    // back to the picture's own and the unit to one pixel.
    const FaceShape same = FaceShape::fromKeys({20, 30}, {20, 20}, {20, 20});
    expectNear(same.across, {1, 0});
    expectNear(same.down, {0, 1});
    const std::array<double, 16> m = same.matrix();
    // Column-major: the translation to the eye midpoint sits in elements 12 and 13.
    const std::array<double, 16> translation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 20, 20, 0, 1};
    EXPECT_EQ(m, translation);
    expectNear(same.local({23, 24}), {3, 4});

    // Below a distance of one pixel the eye vector is divided by 1 instead of its length, so
    // across is (0.5, 0) and not a unit vector.
    const FaceShape close = FaceShape::fromKeys({0, 10}, {0, 0}, {0.5, 0});
    EXPECT_NEAR(std::hypot(close.across.x(), close.across.y()), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(close.matrix()[0], 0.5);
}

TEST(FaceShape, MatrixAndLocalAreInverse) {
    // The eyes are 50 apart, so across is (0.6, 0.8); the anchor picks (-0.8, 0.6) as down. Eye A
    // at (-0.5, 0) maps back to (25 - 15, 40 - 20) = (10, 20).
    const FaceShape turned = FaceShape::fromKeys({0, 100}, {10, 20}, {40, 60});
    const QTransform t = turned.transform();
    for (QPointF p : {QPointF(0.3, -1.2), QPointF(-0.5, 0), QPointF(2, 1.88)}) expectNear(turned.local(t.map(p)), p, 1e-12);
    expectNear(t.map(QPointF(-0.5, 0)), {10, 20}, 1e-12);
    // This is the picture's downward direction seen from the face, here (0.8, 0.6).
    expectNear(turned.localDirection(), {turned.across.y(), turned.down.y()});
}

TEST(FaceShape, MouthOpeningClampedButGeneratedUnclamped) {
    FaceLandmarks keys;
    keys.mouthOpen = 1.7;
    const FaceShape shape = FaceShape::fromKeys({50, 90}, {40, 50}, {60, 50}, keys);
    EXPECT_DOUBLE_EQ(shape.mouthOpen, 1.0);
    // The opening's lowest point: (0.25·1.7 + 0.01)·(1 − t²) at t = 0 mouth widths below the mouth.
    const double lowest = (shape.lipsInner[9].y() - shape.mouth.y()) / shape.mouthWidth;
    // The outline uses the raw 1.7 and reaches 0.435 mouth widths; the clamped 1.0 would give only
    // 0.26.
    EXPECT_NEAR(lowest, 0.25 * 1.7 + 0.01, 1e-9);
}

TEST(FaceShape, CheeksSwappedOnlyWhenBothGiven) {
    FaceLandmarks both;
    both.cheekA = QPointF(70, 60);
    both.cheekB = QPointF(30, 60);
    const FaceShape swapped = FaceShape::fromKeys({50, 90}, {40, 50}, {60, 50}, both);
    EXPECT_EQ(swapped.cheekA, QPointF(30, 60));
    // A single cheek has no partner to be compared with, so it stays where it was given even
    // though it lies on the other side.
    FaceLandmarks one;
    one.cheekA = QPointF(70, 60);
    EXPECT_EQ(FaceShape::fromKeys({50, 90}, {40, 50}, {60, 50}, one).cheekA, QPointF(70, 60));
}

}  // namespace
}  // namespace velto
