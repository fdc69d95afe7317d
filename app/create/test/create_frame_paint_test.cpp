#include "create/src/create_frame_paint.h"

#include <QPainter>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace velto;

namespace {

QImage paintFrame(QSize size, const std::optional<CreateClip>& clip, const std::vector<CreateOverlay>& overlays = {},
                  const std::optional<TimedWords>& caption = std::nullopt,
                  const std::optional<QImage>& picture = std::nullopt) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    paintCreateFrame(canvas, QSizeF(size), caption, clip, overlays, picture);
    canvas.end();
    return image;
}

QImage paintOverlay(QSize size, const CreateOverlay& overlay) { return paintFrame(size, std::nullopt, {overlay}); }

CreateOverlay words(const QString& text, OverlayStyle style, quint32 colour = 0xFFFFFFFF, bool sticker = false) {
    return CreateOverlay{.id = QStringLiteral("o"), .text = text, .sticker = sticker, .colour = colour, .style = style,
                         .size = sticker ? CreateOverlay::stickerSize : CreateOverlay::wordsSize};
}

TimedWords caption(const QString& text) {
    return TimedWords(std::chrono::seconds(0), std::chrono::seconds(2), text);
}

// Pixels of the image that are opaque enough to see, split by how dark they are.
struct Ink {
    int dark = 0;   // near black
    int light = 0;  // anything else
    int faint = 0;  // partly transparent black outside `inside`: only a shadow spreads there
};
Ink inkOf(const QImage& image, const QRectF& inside = {}) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0) continue;
            const bool black = c.red() < 40 && c.green() < 40 && c.blue() < 40;
            if (c.alpha() < 200 && black) ink.faint += !inside.contains(QPointF(x, y));
            else if (c.alpha() >= 200 && black) ++ink.dark;
            else if (c.alpha() >= 200) ++ink.light;
        }
    return ink;
}

bool sameColour(QColor a, QColor b, int give = 3) {
    return std::abs(a.red() - b.red()) <= give && std::abs(a.green() - b.green()) <= give &&
           std::abs(a.blue() - b.blue()) <= give && std::abs(a.alpha() - b.alpha()) <= give;
}

}  // namespace

TEST(CreateFramePaint, OverlayRectangleFollowsSizePositionStyleAndFrame) {
    struct Case {
        const char* name;
        QSizeF frame;
        double size;
        double x, y;
        OverlayStyle style;
        double expectedFont;
    };
    const Case cases[] = {
        {"words on tall", {720, 1280}, 0.045, 0.5, 0.3, OverlayStyle::shadow, 57.6},
        {"box on wide", {1280, 720}, 0.05, 0.2, 0.8, OverlayStyle::box, 36},
        {"tiny size floors at 6", {720, 1280}, 0.001, 0.5, 0.5, OverlayStyle::outline, 6},
        {"small preview", {90, 160}, 0.02, 0.7, 0.1, OverlayStyle::box, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateOverlay overlay = words(QStringLiteral("Hello there"), c.style);
        overlay.size = c.size;
        overlay.x = c.x;
        overlay.y = c.y;
        EXPECT_DOUBLE_EQ(createOverlayFontSize(c.frame.height(), overlay), c.expectedFont);
        const QRectF rect = createOverlayRect(c.frame, overlay);
        EXPECT_NEAR(rect.center().x(), c.x * c.frame.width(), 0.01);
        EXPECT_NEAR(rect.center().y(), c.y * c.frame.height(), 0.01);
        // One line of words: about the line height of 1.2 × the font size, plus a box's margin.
        const double margin = c.style == OverlayStyle::box ? c.size * c.frame.height() * 0.35 : 0;
        EXPECT_NEAR(rect.height(), 1.2 * std::round(c.expectedFont) + 2 * margin, 0.5);
        EXPECT_GT(rect.width(), 2 * margin + c.expectedFont);
        EXPECT_LE(rect.width(), 0.92 * c.frame.width() + 2 * margin);
    }
}

TEST(CreateFramePaint, BoxMarginAndStickerIgnoringStyle) {
    const QSizeF frame(720, 1280);
    const QRectF plain = createOverlayRect(frame, words(QStringLiteral("Hi"), OverlayStyle::shadow));
    const QRectF box = createOverlayRect(frame, words(QStringLiteral("Hi"), OverlayStyle::box));
    const double margin = CreateOverlay::wordsSize * 1280 * 0.35;
    EXPECT_NEAR(box.width(), plain.width() + 2 * margin, 0.01);
    EXPECT_NEAR(box.height(), plain.height() + 2 * margin, 0.01);

    CreateOverlay sticker = words(QStringLiteral("★"), OverlayStyle::box, 0xFFFFFFFF, true);
    CreateOverlay sameAsShadow = sticker;
    sameAsShadow.style = OverlayStyle::shadow;
    EXPECT_EQ(createOverlayRect(frame, sticker), createOverlayRect(frame, sameAsShadow));
}

TEST(CreateFramePaint, LongWordsWrapWithinTheWidth) {
    const QSizeF frame(360, 640);
    CreateOverlay overlay = words(QStringLiteral("many words that will never fit on one line of this frame"),
                                  OverlayStyle::shadow);
    const QRectF rect = createOverlayRect(frame, overlay);
    EXPECT_LE(rect.width(), 0.92 * 360 + 0.01);
    EXPECT_GT(rect.height(), 2 * 1.2 * std::round(createOverlayFontSize(640, overlay)) - 0.5);
}

TEST(CreateFramePaint, ContrastColourForLightAndDark) {
    EXPECT_EQ(createContrastColour(0xFFFFFFFF), QColor(Qt::black));
    EXPECT_EQ(createContrastColour(0xFFFFEB3B), QColor(Qt::black));  // yellow
    EXPECT_EQ(createContrastColour(0xFF0D1B6B), QColor(Qt::white));  // dark blue
    EXPECT_EQ(createContrastColour(0xFF808080), QColor(Qt::white));  // mid grey is below 0.5
}

TEST(CreateFramePaint, BoxPaintsItsColourWithContrastingWords) {
    const QSize size(360, 640);
    const CreateOverlay white = words(QStringLiteral("Hi"), OverlayStyle::box, 0xFFFFFFFF);
    const QImage image = paintOverlay(size, white);
    const QRectF rect = createOverlayRect(QSizeF(size), white);
    const double margin = white.size * 640 * 0.35;
    // Inside the margin, clear of the rounded corners and the words: the box's own colour.
    const QPoint inMargin(int(rect.center().x()), int(rect.top() + margin / 2));
    EXPECT_TRUE(sameColour(image.pixelColor(inMargin), Qt::white)) << image.pixelColor(inMargin).name().toStdString();
    EXPECT_GT(inkOf(image).dark, 0);  // black words on the white box

    const CreateOverlay blue = words(QStringLiteral("Hi"), OverlayStyle::box, 0xFF0D1B6B);
    const QImage dark = paintOverlay(size, blue);
    EXPECT_TRUE(sameColour(dark.pixelColor(inMargin), QColor(0x0D, 0x1B, 0x6B)));
    int whiteWords = 0;
    for (int y = 0; y < dark.height(); ++y)
        for (int x = 0; x < dark.width(); ++x) whiteWords += sameColour(dark.pixelColor(x, y), Qt::white, 10);
    EXPECT_GT(whiteWords, 0);

    // A box sticker draws no box and keeps its own colour.
    const CreateOverlay sticker = words(QStringLiteral("Hi"), OverlayStyle::box, 0xFFFF0000, true);
    const QImage plain = paintOverlay(size, sticker);
    const QRectF stickerRect = createOverlayRect(QSizeF(size), sticker);
    EXPECT_EQ(plain.pixelColor(stickerRect.topLeft().toPoint() + QPoint(1, 1)).alpha(), 0);
    EXPECT_EQ(inkOf(plain).dark, 0);
}

TEST(CreateFramePaint, OutlineStrokesAndShadowOnlyForWords) {
    const QSize size(360, 640);
    const quint32 yellow = 0xFFFFEB3B;
    // Antialiased edges of a stroke stay within a small distance of the words; a shadow's blur
    // reaches further below them.
    const auto near = [&](const CreateOverlay& overlay) {
        const double give = 0.08 * createOverlayFontSize(640, overlay);
        return createOverlayRect(QSizeF(size), overlay).adjusted(-give, -give, give, give);
    };
    const CreateOverlay outline = words(QStringLiteral("Hey"), OverlayStyle::outline, yellow);
    const Ink outlined = inkOf(paintOverlay(size, outline), near(outline));
    EXPECT_GT(outlined.dark, 0);  // the black stroke under yellow words
    EXPECT_GT(outlined.light, 0);
    EXPECT_EQ(outlined.faint, 0);

    const CreateOverlay shadow = words(QStringLiteral("Hey"), OverlayStyle::shadow, yellow);
    const Ink shadowed = inkOf(paintOverlay(size, shadow), near(shadow));
    EXPECT_GT(shadowed.faint, 0);
    EXPECT_EQ(shadowed.dark, 0);

    for (const OverlayStyle style : overlayStyles) {
        SCOPED_TRACE(nameOf(style).toStdString());
        const CreateOverlay sticker = words(QStringLiteral("Hey"), style, yellow, true);
        const Ink ink = inkOf(paintOverlay(size, sticker), near(sticker));
        EXPECT_GT(ink.light, 0);
        EXPECT_EQ(ink.dark, 0);
        EXPECT_EQ(ink.faint, 0);
    }
    EXPECT_EQ(inkOf(paintOverlay(size, words(QStringLiteral("   "), OverlayStyle::box))).light, 0);
}

// On a straight canvas the outline is the words' pixels widened; on a turned one it is their
// stroked glyph paths. Both must put the same ring around the words: a frame turned half round
// and turned back shows the stroke where the widened outline is.
TEST(CreateFramePaint, WidenedOutlineMatchesTheStroke) {
    const QSize size(360, 640);
    struct Case {
        const char* what;
        double fraction;  // of the frame height
        double scale;
    };
    const Case cases[] = {{"words", CreateOverlay::wordsSize, 1}, {"small words", 0.02, 1},
                          {"large words on a scaled canvas", 0.09, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CreateOverlay overlay = words(QStringLiteral("Outlined words"), OverlayStyle::outline, 0xFFFFEB3B);
        overlay.size = c.fraction;
        overlay.x = 0.5013;
        overlay.y = 0.4021;
        const auto paint = [&](bool turned) {
            QImage image(size * c.scale, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.scale);
            image.fill(Qt::transparent);
            QPainter canvas(&image);
            if (turned) {
                canvas.translate(size.width(), size.height());
                canvas.rotate(180);
            }
            paintCreateOverlay(canvas, QSizeF(size), overlay);
            canvas.end();
            return turned ? image.mirrored(true, true) : image;
        };
        const QImage widened = paint(false);
        const QImage stroked = paint(true);
        // How much is inked, and how much of it dark: the ring.
        const auto inked = [](const QImage& image) {
            std::pair<double, double> sums;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor colour = image.pixelColor(x, y);
                    sums.first += colour.alphaF();
                    sums.second += colour.alphaF() * (1 - colour.redF());
                }
            return sums;
        };
        const auto [widenedInk, widenedRing] = inked(widened);
        const auto [strokedInk, strokedRing] = inked(stroked);
        ASSERT_GT(strokedRing, 0);
        EXPECT_NEAR(widenedInk / strokedInk, 1, 0.1) << widenedInk << " against " << strokedInk;
        EXPECT_NEAR(widenedRing / strokedRing, 1, 0.2) << widenedRing << " against " << strokedRing;
        const Ink a = inkOf(widened);
        int differing = 0;
        for (int y = 1; y + 1 < widened.height(); ++y)
            for (int x = 1; x + 1 < widened.width(); ++x) {
                // Dark in one, and nothing darkish within a pixel of it in the other.
                const auto dark = [](const QImage& image, int px, int py, int alpha, int red) {
                    const QColor colour = image.pixelColor(px, py);
                    return colour.alpha() >= alpha && colour.red() < red;
                };
                if (!dark(widened, x, y, 200, 40)) continue;
                bool near = false;
                for (int ny = -1; ny <= 1 && !near; ++ny)
                    for (int nx = -1; nx <= 1 && !near; ++nx) near = dark(stroked, x + nx, y + ny, 100, 128);
                differing += !near;
            }
        EXPECT_LT(double(differing) / a.dark, 0.02) << differing << " of " << a.dark;
    }
}

TEST(CreateFramePaint, PictureCoversOrFitsEveryShape) {
    struct Case {
        const char* name;
        QSizeF picture;
    };
    const Case pictures[] = {{"wide", {4000, 3000}}, {"tall", {1000, 2000}}, {"square", {800, 800}}};
    for (const Case& picture : pictures)
        for (const CreateShape shape : createShapes) {
            SCOPED_TRACE(std::string(picture.name) + " on " + nameOf(shape).toStdString());
            const QSizeF frame(frameSize(shape));
            const CreatePictureFit cover = createPictureFit(picture.picture, frame, true);
            EXPECT_NEAR(cover.target.left(), 0, 1e-6);
            EXPECT_NEAR(cover.target.top(), 0, 1e-6);
            EXPECT_NEAR(cover.target.width(), frame.width(), 1e-6);
            EXPECT_NEAR(cover.target.height(), frame.height(), 1e-6);
            // The used part has the frame's shape and is centred in the picture.
            EXPECT_NEAR(cover.source.width() / cover.source.height(), frame.width() / frame.height(), 1e-6);
            EXPECT_NEAR(cover.source.center().x(), picture.picture.width() / 2, 1e-6);
            EXPECT_NEAR(cover.source.center().y(), picture.picture.height() / 2, 1e-6);
            EXPECT_TRUE(QRectF(QPointF(), picture.picture).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(cover.source));

            const CreatePictureFit fit = createPictureFit(picture.picture, frame, false);
            EXPECT_EQ(fit.source, QRectF(QPointF(), picture.picture));
            EXPECT_NEAR(fit.target.width() / fit.target.height(), picture.picture.width() / picture.picture.height(),
                        1e-6);
            EXPECT_TRUE(std::abs(fit.target.width() - frame.width()) < 1e-6 ||
                        std::abs(fit.target.height() - frame.height()) < 1e-6);
            EXPECT_NEAR(fit.target.center().x(), frame.width() / 2, 1e-6);
            EXPECT_NEAR(fit.target.center().y(), frame.height() / 2, 1e-6);
        }
}

TEST(CreateFramePaint, PhotoBackgrounds) {
    const QSize size(90, 160);
    CreateClip photo{.id = QStringLiteral("c"), .kind = ClipKind::photo, .file = QStringLiteral("a.jpg"), .fill = false};
    QImage red(400, 300, QImage::Format_RGB32);
    red.fill(Qt::red);

    const QImage fitted = paintFrame(size, photo, {}, std::nullopt, red);
    EXPECT_EQ(fitted.pixelColor(45, 5), QColor(Qt::black));  // bar above a wide picture
    EXPECT_EQ(fitted.pixelColor(45, 80), QColor(Qt::red));

    photo.fill = true;
    const QImage covered = paintFrame(size, photo, {}, std::nullopt, red);
    EXPECT_EQ(covered.pixelColor(45, 5), QColor(Qt::red));

    EXPECT_EQ(paintFrame(size, photo).pixelColor(45, 80), QColor(Qt::black));  // no picture
    EXPECT_EQ(paintFrame(size, std::nullopt).pixelColor(45, 80).alpha(), 0);   // no clip
}

TEST(CreateFramePaint, TextScreenPaintsBackgroundAndWordsUnlessBlank) {
    const QSize size(180, 320);
    CreateClip screen{.id = QStringLiteral("t"), .kind = ClipKind::text, .text = QStringLiteral("   "),
                      .background = 0xFF204080, .textColour = 0xFFFFFFFF};
    const QImage blank = paintFrame(size, screen);
    QImage onlyBackground(size, QImage::Format_ARGB32_Premultiplied);
    onlyBackground.fill(QColor(0x20, 0x40, 0x80));
    EXPECT_EQ(blank, onlyBackground);

    screen.text = QStringLiteral("Hello");
    const QImage withWords = paintFrame(size, screen);
    EXPECT_NE(withWords, onlyBackground);
    EXPECT_EQ(withWords.pixelColor(2, 2), QColor(0x20, 0x40, 0x80));
}

TEST(CreateFramePaint, CaptionIsTrimmedOrSkipped) {
    const QSize size(360, 640);
    const QImage none = paintFrame(size, std::nullopt);
    EXPECT_EQ(paintFrame(size, std::nullopt, {}, caption(QStringLiteral("  \n "))), none);

    const QImage trimmed = paintFrame(size, std::nullopt, {}, caption(QStringLiteral("Hello")));
    EXPECT_EQ(paintFrame(size, std::nullopt, {}, caption(QStringLiteral("  Hello  "))), trimmed);
    EXPECT_EQ(trimmed.pixelColor(180, 20).alpha(), 0);
    // The line's backing, black at 60 %, centred on the point at 86 % of the height; the gap
    // between the words leaves it clear of glyphs.
    const QImage spaced = paintFrame(size, std::nullopt, {}, caption(QStringLiteral("Hi            Hi")));
    const QColor backing = spaced.pixelColor(180, int(0.86 * 640));
    EXPECT_NEAR(backing.alpha(), 153, 2);
    EXPECT_EQ(backing.red(), 0);
}

TEST(CreateFramePaint, TwoSizesGiveTheSameLayoutScaled) {
    CreateOverlay overlay = words(QStringLiteral("Same words here"), OverlayStyle::box, 0xFF3366FF);
    overlay.x = 0.4;
    overlay.y = 0.7;
    const QRectF big = createOverlayRect(QSizeF(720, 1280), overlay);
    const QRectF small = createOverlayRect(QSizeF(360, 640), overlay);
    EXPECT_NEAR(small.center().x() * 2, big.center().x(), 0.01);
    EXPECT_NEAR(small.center().y() * 2, big.center().y(), 0.01);
    EXPECT_NEAR(small.width() * 2 / big.width(), 1, 0.06);
    EXPECT_NEAR(small.height() * 2 / big.height(), 1, 0.06);
}

CreateOverlay tiny(CreateOverlay overlay) {
    overlay.size = 0.002;
    return overlay;
}

// A frame painted again puts down kept pictures of its overlays: wherever an overlay stands
// (also between pixels, and on a scaled canvas), they must land where painting it directly
// would, with nothing cut off.
TEST(CreateFramePaint, KeptOverlaysLandWherePaintingThemDirectlyWould) {
    const QSize size(360, 640);
    struct Case {
        const char* what;
        CreateOverlay overlay;
        double x;
        double y;
        double scale;
    };
    const std::vector<Case> cases{
        {"shadow between pixels", words(QStringLiteral("Hello there"), OverlayStyle::shadow), 0.4013, 0.3117, 1},
        {"box at an edge", words(QStringLiteral("Box"), OverlayStyle::box, 0xFFFFD54F), 0.05, 0.97, 1},
        {"outline on a scaled canvas", words(QStringLiteral("Outline"), OverlayStyle::outline, 0xFF202020), 0.5071, 0.6033, 2},
        {"sticker", words(QStringLiteral("😂"), OverlayStyle::shadow, 0xFFFFFFFF, true), 0.7377, 0.2251, 1},
        // Accents and descenders stand outside the laid-out lines; the kept picture must hold them.
        {"outline with accents and descenders", words(QStringLiteral("ÅÉÎ gjpqy"), OverlayStyle::outline, 0xFFFFFFFF), 0.3531, 0.4417, 1},
        {"box of two lines with accents", words(QStringLiteral("ÅÉÎ gjpqy ÅÉÎ gjpqy ÅÉÎ gjpqy"), OverlayStyle::box, 0xFF202080), 0.5, 0.5, 1},
        {"box at the font-size floor", tiny(words(QStringLiteral("Åg"), OverlayStyle::box, 0xFFFFD54F)), 0.2519, 0.1533, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CreateOverlay overlay = c.overlay;
        overlay.x = c.x;
        overlay.y = c.y;
        const auto paint = [&](double opacity) {
            QImage image(size * c.scale, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.scale);
            image.fill(Qt::transparent);
            QPainter canvas(&image);
            // A canvas that is not fully opaque is always painted on directly.
            canvas.setOpacity(opacity);
            paintCreateOverlay(canvas, QSizeF(size), overlay);
            return image;
        };
        const QImage direct = paint(0.999);
        const QImage first = paint(1);
        const QImage again = paint(1);
        EXPECT_EQ(first, again);
        const auto inkedRect = [](const QImage& image) {
            QRect inked;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 3) inked |= QRect(x, y, 1, 1);
            return inked;
        };
        const QRect expected = inkedRect(direct);
        const QRect kept = inkedRect(again);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_LE(std::abs(kept.left() - expected.left()), 1);
        EXPECT_LE(std::abs(kept.top() - expected.top()), 1);
        EXPECT_LE(std::abs(kept.right() - expected.right()), 1);
        EXPECT_LE(std::abs(kept.bottom() - expected.bottom()), 1);
        double difference = 0;
        for (int y = 0; y < direct.height(); ++y)
            for (int x = 0; x < direct.width(); ++x) difference += std::abs(qAlpha(direct.pixel(x, y)) - qAlpha(again.pixel(x, y)));
        EXPECT_LT(difference / double(expected.width() * expected.height()), 4.0);
    }
}
// The shadow is the words' ink softened and moved down by 6 % of the font size, at most 70 %
// black, wherever the overlay stands within a pixel and whatever the canvas's pixel ratio.
TEST(CreateFramePaint, ShadowFollowsTheWordsAPixelLower) {
    const QSize size(360, 640);
    // Middle of the ink weighted by a channel, in frame units, and the strongest alpha.
    struct Spread {
        QPointF middle;
        int strongest = 0;
    };
    const auto spreadOf = [&](const CreateOverlay& overlay, double scale, int (*channel)(QRgb)) {
        QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter canvas(&image);
        paintCreateOverlay(canvas, QSizeF(size), overlay);
        canvas.end();
        Spread spread;
        double x = 0, y = 0, total = 0;
        for (int row = 0; row < image.height(); ++row)
            for (int column = 0; column < image.width(); ++column) {
                const QRgb pixel = image.pixel(column, row);
                const int weight = channel(pixel);
                x += weight * (column + 0.5);
                y += weight * (row + 0.5);
                total += weight;
                spread.strongest = std::max(spread.strongest, qAlpha(pixel));
            }
        spread.middle = QPointF(x, y) / total / scale;
        return spread;
    };
    for (const double scale : {1.0, 1.5, 2.0})
        for (const QPointF at : {QPointF(0.5, 0.4), QPointF(0.4013, 0.3117), QPointF(0.6271, 0.7189)}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2, %3").arg(scale).arg(at.x()).arg(at.y()).toStdString());
            // See-through words, so only the shadow is painted. White words over their black
            // shadow show in the red alone, so the same overlay with white words shows where
            // they stand: painted at the same place, they fall on the same whole pixels.
            CreateOverlay shadow = words(QStringLiteral("Soft words"), OverlayStyle::shadow, 0x00FFFFFF);
            shadow.x = at.x();
            shadow.y = at.y();
            CreateOverlay white = shadow;
            white.colour = 0xFFFFFFFF;
            const Spread soft = spreadOf(shadow, scale, qAlpha);
            const Spread ink = spreadOf(white, scale, qRed);
            const double drop = 0.06 * createOverlayFontSize(640, shadow);
            EXPECT_NEAR(soft.middle.x(), ink.middle.x(), 0.6);
            EXPECT_NEAR(soft.middle.y(), ink.middle.y() + drop, 0.6);
            EXPECT_LE(soft.strongest, 179);
            EXPECT_GE(soft.strongest, 90);
        }
}

// New overlays are made side by side on the thread pool, and on an image the kept pictures are
// put down in bands of rows side by side; however many threads there are, a frame comes out the
// same, emoji and all, and the same as on a clipped canvas, which puts each picture down itself.
TEST(CreateFramePaint, AFrameIsTheSameWithOneThreadOrMany) {
    std::vector<CreateOverlay> overlays;
    for (int n = 0; n < 12; ++n) {
        CreateOverlay overlay = words(QStringLiteral("Words %1 ÅÉ gjy").arg(n), overlayStyles[size_t(n % 3)],
                                      n % 2 ? 0xFFFFEB3B : 0xFF202020, n % 5 == 4);
        if (overlay.sticker) overlay.text = QStringLiteral("😂🎉");
        overlay.x = 0.3 + 0.0371 * n;
        overlay.y = 0.05 + 0.0779 * n;
        overlays.push_back(overlay);
    }
    const CreateClip clip{.id = QStringLiteral("t"), .kind = ClipKind::text, .background = 0xFF3060A0};
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    const auto paint = [&](int count, double scale, bool clipped = false) {
        pool->setMaxThreadCount(count);
        forgetKeptCreateOverlays();
        QImage image(QSize(360, 640) * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        QPainter canvas(&image);
        if (clipped) canvas.setClipRect(QRectF(0, 0, 360, 640));
        paintCreateFrame(canvas, QSizeF(360, 640), std::nullopt, clip, overlays, std::nullopt);
        canvas.end();
        return image;
    };
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // The first drawing of an emoji at a size fills Qt's glyph cache and may differ from later
        // ones at its edges, so the frame is painted once before the comparison.
        paint(1, scale);
        const QImage alone = paint(1, scale);
        EXPECT_EQ(paint(8, scale), alone);
        EXPECT_EQ(paint(3, scale), alone);
        EXPECT_EQ(paint(8, scale, true), alone);
    }
    pool->setMaxThreadCount(threads);
    forgetKeptCreateOverlays();
}
