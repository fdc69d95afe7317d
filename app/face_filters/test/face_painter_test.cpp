#include "face_filters/src/blur_mask.h"
#include "face_filters/src/face_painter.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

namespace velto {
namespace {

using F = FaceFilter;

const QColor paper = QColor::fromRgb(200, 200, 200);

QImage blank(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(paper);
    return image;
}

QImage painted(int size, const FaceLook& look, const std::optional<FaceShape>& given = std::nullopt) {
    QImage image = blank(size);
    QPainter canvas(&image);
    const FaceShape shape = given.value_or(FaceShape::sample(QRectF(0, 0, size, size)));
    paintFaceLook(canvas, shape, look);
    return image;
}

QByteArray hashOf(const QImage& image) {
    return QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha256);
}

int changedPixels(const QImage& a, const QImage& b) {
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
    }
    return changed;
}

FaceLook only(F filter) { return FaceLook().toggled(filter).withStrength(1.0); }

// Toggling would let filters of one slot replace each other; the painter draws whatever the set holds.
FaceLook everything() {
    return FaceLook(allFaceFilters(), FaceLook::defaultLip, 1.0);
}

TEST(FaceLookPainter, EmptyLookLeavesThePictureUntouched) {
    QImage image = blank(64);
    const QImage before = image;
    {
        QPainter canvas(&image);
        canvas.setTransform(QTransform::fromScale(3, 3));
        paintFaceLook(canvas, FaceShape::sample(QRectF(0, 0, 64, 64)), FaceLook().withStrength(1));
        EXPECT_EQ(canvas.transform(), QTransform::fromScale(3, 3));
    }
    EXPECT_EQ(image, before);
}

TEST(FaceLookPainter, EveryFilterPaintsTheSameOnEveryRunAtTwoSizes) {
    std::vector<FaceLook> looks;
    for (F filter : allFaceFilters()) looks.push_back(only(filter));
    looks.push_back(everything());
    for (int size : {96, 320}) {
        for (const FaceLook& look : looks) {
            SCOPED_TRACE(look.toJson().dump() + " at " + std::to_string(size));
            const QImage first = painted(size, look);
            EXPECT_GT(changedPixels(first, blank(size)), size * size / 2000);
            EXPECT_EQ(hashOf(first), hashOf(painted(size, look)));
        }
    }
}

// What each look puts where it should: a picture point in face units, and what colour it takes.
TEST(FaceLookPainter, LooksLandOnTheirPlaces) {
    const int size = 400;
    const FaceShape shape = FaceShape::sample(QRectF(0, 0, size, size));
    const QTransform face = shape.transform();
    const auto at = [&](const QImage& image, double x, double y) { return image.pixelColor(face.map(QPointF(x, y)).toPoint()); };

    const QImage glasses = painted(size, only(F::glasses));
    EXPECT_LT(at(glasses, 0.91, -0.05).value(), 40);  // the frame's hinge
    EXPECT_EQ(at(glasses, 0, 1.5), paper);

    const QImage googly = painted(size, only(F::googly));
    EXPECT_EQ(at(googly, -0.5, -0.3), QColor(Qt::white));  // the top of the eyeball
    EXPECT_LT(at(googly, -0.5, 0.14).value(), 40);  // the pupil hangs low

    const QImage love = painted(size, only(F::love));
    const QColor heart = at(love, 0.5, 0.1);
    EXPECT_GT(heart.red(), 200);
    EXPECT_LT(heart.green(), 100);

    const QImage beard = painted(size, only(F::beard));
    EXPECT_LT(at(beard, 0, 1.7).value(), 90);  // over the chin
    EXPECT_EQ(at(beard, 0, 1.08), paper);       // the mouth stays bare

    const QImage lipstick = painted(size, only(F::lipstick));
    EXPECT_GT(at(lipstick, 0, 1.2).red(), at(lipstick, 0, 1.2).green() + 60);
    EXPECT_EQ(at(lipstick, 0, 0.3), paper);

    // Eyeshadow never covers the eye itself.
    const QImage shadow = painted(size, only(F::eyeshadow));
    EXPECT_EQ(at(shadow, -0.5, 0.0), paper);
    EXPECT_LT(at(shadow, -0.6, -0.11).value(), paper.value());

    // The toque covers the other hats where they overlap.
    FaceLook hats(filtersOf(FaceFilterGroup::hats), FaceLook::defaultLip, 0.6);
    const QImage all = painted(size, hats);
    const QImage toque = painted(size, only(F::toque));
    const QPointF wool = shape.top + QPointF(0, -0.5 * 21 * size / 100.0);
    EXPECT_EQ(all.pixelColor(wool.toPoint()), toque.pixelColor(wool.toPoint()));
}

TEST(FaceLookPainter, LooksTurnAndScaleWithTheFace) {
    const FaceLook look = only(F::glasses);
    const int size = 240;
    const QImage upright = painted(size, look, FaceShape::fromKeys({120, 200}, {100, 120}, {140, 120}));
    // The same face turned a quarter turn about the eye midpoint, and one half as large.
    const QImage turned = painted(size, look, FaceShape::fromKeys({40, 120}, {120, 100}, {120, 140}));
    const QImage small = painted(size, look, FaceShape::fromKeys({120, 160}, {110, 120}, {130, 120}));
    int mismatched = 0;
    int covered = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (upright.pixelColor(x, y) == paper) continue;
            ++covered;
            // A pixel centre (dx, dy) from the midpoint of an upright face lies at (−dy, dx) on the turned one.
            const int tx = 239 - y;
            const int ty = x;
            const QColor a = upright.pixelColor(x, y);
            const QColor b = turned.pixelColor(tx, ty);
            mismatched += std::abs(a.red() - b.red()) > 24;
        }
    }
    EXPECT_GT(covered, 1000);
    EXPECT_LT(mismatched, covered / 50);
    // Half the size: about a quarter of the covered pixels.
    const int halfCovered = changedPixels(small, blank(size));
    EXPECT_NEAR(double(halfCovered) / covered, 0.25, 0.05);
}

TEST(FaceLookPainter, SampleFaceDrawsSkinEyesAndLips) {
    const int size = 400;
    QImage image = blank(size);
    const FaceShape shape = FaceShape::sample(QRectF(0, 0, size, size));
    {
        QPainter canvas(&image);
        paintSampleFace(canvas, shape);
    }
    const QTransform face = shape.transform();
    const auto at = [&](double x, double y) { return image.pixelColor(face.map(QPointF(x, y)).toPoint()); };
    EXPECT_EQ(at(0, 0.35), QColor::fromRgba(0xFFF1C7A3));  // skin between the eyes and the nose
    EXPECT_EQ(at(-0.5 + 0.15, 0), QColor(Qt::white));     // the white of eye A beside its iris
    EXPECT_EQ(at(0, 1.2), QColor::fromRgba(0xFFC0675F));   // the lower lip
    EXPECT_EQ(at(0, -1.5), QColor::fromRgba(0xFF5B3A29));  // hair above the forehead
    // Each brow's thick end lies towards the nose, and its thin end reaches outwards.
    const int skin = QColor::fromRgba(0xFFF1C7A3).value();
    EXPECT_LT(at(-0.28, -0.2).value(), skin - 40);
    EXPECT_LT(at(0.28, -0.2).value(), skin - 40);
    EXPECT_EQ(at(-0.28, -0.12).value(), skin);
}

// A square blurred by the helper against the same square convolved with a true Gaussian.
TEST(BlurMask, CloseToAReferenceGaussian) {
    const int size = 81;
    for (double sigma : {2.0, 5.5}) {
        SCOPED_TRACE(sigma);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        std::vector<double> alpha(std::size_t(size) * size, 0);
        for (int y = 30; y < 51; ++y) {
            for (int x = 30; x < 51; ++x) {
                image.setPixelColor(x, y, Qt::black);
                alpha[std::size_t(y) * size + std::size_t(x)] = 255;
            }
        }
        blurImage(image, sigma);
        const int reach = int(std::ceil(4 * sigma));
        std::vector<double> kernel;
        double total = 0;
        for (int i = -reach; i <= reach; ++i) total += kernel.emplace_back(std::exp(-i * i / (2 * sigma * sigma)));
        for (double& k : kernel) k /= total;
        const auto pass = [&](const std::vector<double>& in, bool across) {
            std::vector<double> out(in.size(), 0);
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    double sum = 0;
                    for (int i = -reach; i <= reach; ++i) {
                        const int sx = across ? x + i : x;
                        const int sy = across ? y : y + i;
                        if (sx >= 0 && sx < size && sy >= 0 && sy < size) sum += kernel[std::size_t(i + reach)] * in[std::size_t(sy) * size + std::size_t(sx)];
                    }
                    out[std::size_t(y) * size + std::size_t(x)] = sum;
                }
            }
            return out;
        };
        const std::vector<double> reference = pass(pass(alpha, true), false);
        double worst = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) worst = std::max(worst, std::abs(qAlpha(image.pixel(x, y)) - reference[std::size_t(y) * size + std::size_t(x)]));
        }
        EXPECT_LT(worst, 255 * 0.035);
    }
}

TEST(BlurMask, BlurredFillScalesWithTheCanvas) {
    // Across a straight edge the blur follows the Gaussian's integral, its sigma scaled with the canvas.
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter canvas(&image);
        canvas.scale(scale, scale);
        QPainterPath path;
        path.addRect(QRectF(20, 2, 200, 200));
        fillBlurred(canvas, path, Qt::black, 2);
        canvas.end();
        const double edge = 20 * scale;
        const double sigma = 2 * scale;
        for (int x : {int(edge - sigma), int(edge), int(edge + sigma)}) {
            const double covered = 0.5 * std::erfc(-(x + 0.5 - edge) / (sigma * std::sqrt(2.0)));
            EXPECT_NEAR(qAlpha(image.pixel(x, 30)), covered * 255, 8) << x;
        }
    }
}

}  // namespace
}  // namespace velto
