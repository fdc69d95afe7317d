// The editor's pieces without widgets: the highlighter's path and paint, the configurations,
// the document's erasing and geometry, its painting in bands, the history's limit, and the JPEG
// the editor writes.
#include "photo_editor/src/highlighter_path_builder.h"
#include "photo_editor/src/photo_document.h"
#include "photo_editor/src/photo_editor_configs.h"
#include "photo_editor/src/photo_history.h"
#include "photo_editor/src/photo_output.h"
#include "photo_editor/src/photo_tune.h"
#include "jpeg_frame.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// An empty point is a break, so one list can hold several separate pieces. The mode is fixed to
// highlighter, whose paint the cases below check.
PaintedStroke strokeOf(std::vector<std::optional<QPointF>> points, QColor colour = Qt::red, double width = 10) {
    return PaintedStroke{.mode = PaintMode::highlighter, .points = std::move(points), .colour = colour, .width = width};
}

}  // namespace

// The expected alpha is the stroke's own times 0.4: 255 gives 102 and 128 gives 51. Points and
// width are both multiplied by the scale, so (5, 4) at twice the size ends the path at (10, 8)
// under a pen 20 wide.
TEST(HighlighterPathBuilder, BuildsStraightPiecesSplitAtBreaksWithATranslucentFlatPaint) {
    struct Case {
        const char* name;
        PaintedStroke stroke;
        double scale;
        std::vector<QPainterPath::ElementType> elements;
        QPointF last;
        int alpha;
    } cases[] = {
        {"one point", strokeOf({QPointF(5, 5)}), 1, {QPainterPath::MoveToElement}, QPointF(5, 5), 102},
        {"a line at twice the size", strokeOf({QPointF(1, 2), QPointF(3, 4), QPointF(5, 4)}), 2,
         {QPainterPath::MoveToElement, QPainterPath::LineToElement, QPainterPath::LineToElement}, QPointF(10, 8), 102},
        {"a break starts a new piece",
         strokeOf({QPointF(0, 0), QPointF(1, 0), std::nullopt, QPointF(5, 0), QPointF(6, 0)}), 1,
         {QPainterPath::MoveToElement, QPainterPath::LineToElement, QPainterPath::MoveToElement, QPainterPath::LineToElement},
         QPointF(6, 0), 102},
        {"breaks at both ends and twice",
         strokeOf({std::nullopt, QPointF(1, 1), QPointF(1, 2), std::nullopt, std::nullopt, QPointF(2, 2), QPointF(3, 3),
                   std::nullopt}),
         1,
         {QPainterPath::MoveToElement, QPainterPath::LineToElement, QPainterPath::MoveToElement, QPainterPath::LineToElement},
         QPointF(3, 3), 102},
        {"half-transparent colour", strokeOf({QPointF(0, 0), QPointF(4, 0)}, QColor(255, 0, 0, 128)), 1,
         {QPainterPath::MoveToElement, QPainterPath::LineToElement}, QPointF(4, 0), 51},
    };
    const PaintEditorConfigs& configs = photoEditorConfigs().paint;
    for (const Case& c : cases) {
        HighlighterPathBuilder builder(c.stroke, configs, c.scale);
        const QPainterPath path = builder.build();
        // The count is asserted before the loop, which indexes the expected types by the path's
        // elements. Breaks add no element of their own, so doubled ones and those at the ends must
        // leave none behind.
        ASSERT_EQ(path.elementCount(), int(c.elements.size())) << c.name;
        for (int i = 0; i < path.elementCount(); ++i) EXPECT_EQ(path.elementAt(i).type, c.elements[size_t(i)]) << c.name;
        EXPECT_EQ(QPointF(path.elementAt(path.elementCount() - 1)), c.last) << c.name;
        const QPen& pen = builder.paint();
        EXPECT_NEAR(pen.color().alpha(), c.alpha, 1) << c.name;
        // rgb() leaves the alpha out, so this holds although the pen is more transparent than the
        // stroke's colour.
        EXPECT_EQ(pen.color().rgb(), c.stroke.colour.rgb()) << c.name;
        EXPECT_EQ(pen.capStyle(), Qt::FlatCap) << c.name;
        EXPECT_EQ(pen.joinStyle(), Qt::RoundJoin) << c.name;
        EXPECT_EQ(pen.brush().style(), Qt::SolidPattern) << c.name;
        EXPECT_DOUBLE_EQ(pen.widthF(), c.stroke.width * c.scale) << c.name;
    }
}

TEST(PhotoEditorConfigs, GeneralAndProfileDifferOnlyWhereTheyShould) {
    const PhotoEditorConfigs& general = photoEditorConfigs();
    // Both calls must return the same object, so a reference kept from one call, as the tests here
    // keep it, refers to what later calls see.
    EXPECT_EQ(&general, &photoEditorConfigs());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(general.mainTools, (std::vector{EditorTool::text, EditorTool::cropRotate, EditorTool::paint}));
    EXPECT_EQ(general.paint.modes,
              (std::vector{PaintMode::pen, PaintMode::highlighter, PaintMode::eraser, PaintMode::moveZoom}));
    EXPECT_EQ(general.paint.labelOf(PaintMode::pen), "Pen");
    EXPECT_TRUE(general.paint.partialErase);
    EXPECT_EQ(general.ratios[size_t(general.startRatio)].label, "Free");
    QStringList ratios;
    for (const AspectRatio& r : general.ratios) ratios << r.label;
    EXPECT_EQ(ratios, QStringList({"Free", "Original", "1*1", "4*3", "3*4", "16*9", "9*16"}));
    EXPECT_EQ(general.historyLimit, 1000);
    EXPECT_EQ(general.output.quality, 90);
    EXPECT_EQ(general.output.largest, QSize(2000, 2000));

    const PhotoEditorConfigs& profile = profilePhotoEditorConfigs();
    EXPECT_EQ(profile.mainTools, (std::vector{EditorTool::cropRotate, EditorTool::tune}));
    EXPECT_EQ(profile.ratios[size_t(profile.startRatio)].label, "1*1");
    EXPECT_EQ(profile.paint.labelOf(PaintMode::pen), "Freestyle");
    EXPECT_EQ(std::count(profile.paint.modes.begin(), profile.paint.modes.end(), PaintMode::highlighter), 0);
    EXPECT_EQ(profile.tune.size(), 8u);
    EXPECT_EQ(profile.ratios.size(), general.ratios.size());
    EXPECT_EQ(profile.historyLimit, general.historyLimit);
}

TEST(PhotoDocument, ThePartialEraserTakesOnlyTheTouchedPointsAndTheWholeOneTakesTheStroke) {
    // One point per pixel along y = 50, so a point's index is also its x and the checks below can
    // name points by position.
    PaintedStroke line{.points = {}, .width = 2};
    for (int x = 0; x <= 100; ++x) line.points.push_back(QPointF(x, 50));
    PhotoDocument doc;
    doc.add(line);
    TextLayer hi;
    hi.text = "Hi";
    hi.centre = QPointF(10, 50);
    doc.add(hi);

    // Each eraser works on a copy and doc must keep its points. If this erase reached doc's own
    // layer, the points round x = 75 would be gone and the whole-stroke eraser below, with a reach
    // of 3, would have nothing to hit.
    PhotoDocument partial = doc;
    EXPECT_TRUE(partial.erase(QPointF(75, 50), 30, true));
    const auto& rest = std::get<PaintedStroke>(partial.layers[0]->content);
    // With a reach of 30 round x = 75, the point at 40 is 35 away and stays, while the one at 100
    // is 25 away and goes. Erased points become breaks in place, so the indices past them still
    // hold.
    EXPECT_TRUE(rest.points[40].has_value());
    EXPECT_FALSE(rest.points[75].has_value());
    EXPECT_FALSE(rest.points[100].has_value());
    EXPECT_EQ(partial.layers.size(), 2u) << "texts are never erased";
    EXPECT_EQ(partial.layers[0]->id, doc.layers[0]->id);

    PhotoDocument whole = doc;
    EXPECT_TRUE(whole.erase(QPointF(75, 50), 3, false));
    EXPECT_EQ(whole.layers.size(), 1u);
    PhotoDocument untouched = doc;
    EXPECT_FALSE(untouched.erase(QPointF(50, 90), 5, true));
    EXPECT_EQ(untouched, doc);
    PhotoDocument all = doc;
    // The reach of 200 covers all the points and the text as well, whose centre is 40 away; what
    // remains is the text alone.
    all.erase(QPointF(50, 50), 200, true);
    EXPECT_EQ(all.layers.size(), 1u) << "a stroke without points goes";
}

TEST(PhotoDocument, QuarterTurnsSwapTheSidesAndASquareCropIsCentred) {
    const QSizeF picture(300, 100);
    PhotoGeometry turned;
    turned.turns = 1;
    EXPECT_EQ(photoRender::turnedBounds(picture, turned).size().toSize(), QSize(100, 300));
    // Turned left: the photo's top-right corner comes to the top-left.
    EXPECT_EQ(photoRender::turning(picture, turned).map(QPointF(300, 0)).toPoint(), QPoint(0, 0));
    // The largest square in 300 × 100 has side 100, and centring it leaves (300 − 100) / 2 = 100
    // on the left. cropRect turns the crop kept in the geometry back into pixels.
    const QRectF square = photoRender::centredCrop(picture, PhotoGeometry{}, 1);
    EXPECT_EQ(photoRender::cropRect(picture, PhotoGeometry{.crop = square}).toRect(), QRect(100, 0, 100, 100));
}

TEST(PhotoHistory, KeepsAtMostItsLimitOfStepsAndDropsUndoneOnesOnAChange) {
    PhotoDocument doc;
    PhotoHistory history(doc, 3);
    for (int i = 0; i < 5; ++i) {
        TextLayer text;
        text.text = QString::number(i);
        doc.add(text);
        history.push(doc);
    }
    // The limit counts steps, not states: three steps join four states, those with 2, 3, 4 and 5
    // layers, so three undos end at 2 layers and can go no further.
    EXPECT_EQ(history.size(), 4);
    EXPECT_EQ(history.current().layers.size(), 5u);
    history.undo();
    history.undo();
    history.undo();
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(history.current().layers.size(), 2u);
    PhotoDocument other = history.current();
    other.remove(other.layers[0]->id);
    // A push after undos drops the three undone states before adding its own, leaving the state it
    // started from and the new one.
    history.push(other);
    EXPECT_FALSE(history.canRedo());
    history.push(other);
    EXPECT_EQ(history.size(), 2) << "a step that changes nothing is none";
}

TEST(PhotoOutput, WritesFullColourJpegsOnWhiteThatFitTheLargestSize) {
    // Both sides shrink by one factor, here 2000 / 3000; a picture that already fits, as on the
    // next line, keeps its size.
    EXPECT_EQ(outputSize(QSizeF(3000, 1500), QSize(2000, 2000)), QSize(2000, 1000));
    EXPECT_EQ(outputSize(QSizeF(800, 600), QSize(2000, 2000)), QSize(800, 600));
    QImage picture(64, 32, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // Only the left half gets opaque pixels. The samples read below at x = 56 and x = 8 lie well
    // inside their halves, away from the edge at 32 where JPEG's losses can blur the colours.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) picture.setPixel(x, y, qRgb(200, 20, 20));
    const QByteArray jpeg = writeJpeg444(picture, 90, Qt::white);
    const std::optional<JpegFrame> frame = jpegFrame(jpeg);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size, QSize(64, 32));
    EXPECT_EQ(frame->sampling, (std::vector<int>{0x11, 0x11, 0x11}));
    const QImage back = QImage::fromData(jpeg);
    EXPECT_GT(qGreen(back.pixel(56, 16)), 245) << "transparent areas are white";
    EXPECT_GT(qRed(back.pixel(8, 16)), 180);
    EXPECT_LT(qGreen(back.pixel(8, 16)), 60);
}

TEST(PhotoTune, BrightnessLightensAndNoTuneLeavesThePictureAlone) {
    QImage grey(4, 4, QImage::Format_ARGB32);
    grey.fill(qRgb(100, 100, 100));
    TuneValues none{};
    EXPECT_EQ(tunedNow(grey, none), grey);
    TuneValues brighter{};
    brighter[size_t(TuneKind::brightness)] = 0.5;
    EXPECT_GT(qRed(tunedNow(grey, brighter).pixel(1, 1)), 130);
    TuneValues grey0{};
    grey0[size_t(TuneKind::saturation)] = -1;
    QImage red(2, 2, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    const QRgb desaturated = tunedNow(red, grey0).pixel(0, 0);
    // At −1 no colour is left, so the channels meet; the margin of 2 allows for rounding.
    EXPECT_NEAR(qRed(desaturated), qGreen(desaturated), 2);
}

// The picture is painted in bands of rows side by side, each with the layers that reach it: the
// result is the one painting in one go gives, across the bands' seams, for pens, highlighters,
// a filled stroke, a single dot, a turned boxed text and a turned, tilted crop.
TEST(PhotoRender, BandsPaintWhatOnePassPaints) {
    QImage base(600, 900, QImage::Format_ARGB32_Premultiplied);
    // Red follows the column and green the row, both wrapping at 256, so a misplaced row or column
    // can show as a jump of up to 255 at a wrap.
    for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x) base.setPixel(x, y, qRgb(x % 256, y % 256, 120));
    PhotoDocument doc;
    for (int n = 0; n < 12; ++n) {
        PaintedStroke stroke;
        stroke.mode = n % 3 == 0 ? PaintMode::highlighter : PaintMode::pen;
        // Odd strokes are opaque and even ones translucent: a translucent stroke painted twice
        // where two bands meet would come out stronger there and fail the comparison.
        stroke.colour = QColor::fromHsv(n * 40 % 360, 220, 230, n % 2 ? 255 : 160);
        stroke.width = 6 + n * 3;
        stroke.fill = n == 4;
        for (int i = 0; i < 40; ++i) stroke.points.push_back(QPointF(30 + n * 45 + 20 * std::sin(i / 5.0), 20 + i * 21));
        doc.add(stroke);
    }
    // Flat strokes every few rows: wherever the seams fall, some lie within their half width of one.
    for (int y = 10; y < 900; y += 23)
        doc.add(PaintedStroke{.mode = y % 2 ? PaintMode::highlighter : PaintMode::pen, .points = {QPointF(420, y), QPointF(580, y)},
                              .colour = Qt::darkGreen, .width = 24});
    doc.add(PaintedStroke{.mode = PaintMode::pen, .points = {QPointF(300, 256)}, .colour = Qt::blue, .width = 30});
    TextLayer text;
    text.text = "Across the seams";
    text.colour = Qt::white;
    text.background = QColor(0xE5, 0x39, 0x35);
    text.backgroundMode = TextBackground::backgroundAndColour;
    text.pixelSize = 48;
    // At 70 degrees the line of text runs mostly down the picture, so it spans many more rows than
    // it would lying flat.
    text.rotation = 70;
    text.centre = QPointF(300, 450);
    doc.add(text);
    const PaintEditorConfigs& paint = photoEditorConfigs().paint;

    for (const PhotoGeometry& geometry : {PhotoGeometry{}, PhotoGeometry{.turns = 1, .tilt = 7, .crop = QRectF(0.1, 0.2, 0.7, 0.6)}}) {
        PhotoDocument shaped = doc;
        shaped.geometry = geometry;
        const QImage banded = photoRender::render(base, QSizeF(base.size()), shaped, paint);
        QImage whole(banded.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        {
            const QRectF crop = photoRender::cropRect(QSizeF(base.size()), geometry);
            QPainter painter(&whole);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
            // With QTransform the left factor acts first: the photo is turned, then shifted so
            // that the crop's corner lands on (0, 0).
            painter.setTransform(photoRender::turning(QSizeF(base.size()), geometry) * QTransform::fromTranslate(-crop.left(), -crop.top()));
            painter.drawImage(QPointF(0, 0), base);
            photoRender::paintLayers(painter, shaped, paint, 1);
        }
        int worst = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                const QRgb a = banded.pixel(x, y), b = whole.pixel(x, y);
                // One maximum over all four channels: a single bad pixel at a seam fails the test,
                // while an average would hide it.
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        EXPECT_LE(worst, 2) << "turns " << geometry.turns;
    }
}
