/*
 * Checks what the studio shows for a project, namely tool rows, layer chips and clip tiles, and
 * the geometry of its canvas. The row and chip tests reduce the results to lists of text, so one
 * comparison covers the wording, the number and the order. The canvas tests mix two units:
 * overlays store their centre as fractions of the canvas, while points, drags and margins are in
 * canvas units. On the 360 by 640 canvas used here, the fractions 0.5 and 0.1 mean the point (180,
 * 64).
 */
#include "create/src/create_frame_paint.h"
#include "create/src/create_studio_canvas.h"
#include "create/src/create_studio_rows.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

QStringList labelsOf(const std::vector<CreateToolRow>& rows) {
    QStringList labels;
    for (const CreateToolRow& row : rows) labels << row.label;
    return labels;
}

QStringList chipTexts(const std::vector<CreateChip>& chips) {
    QStringList texts;
    for (const CreateChip& chip : chips) texts << chip.text;
    return texts;
}

// Size and style stay at their defaults, so two overlays made with the same x and y cover exactly
// the same rectangle.
CreateOverlay wordsAt(const QString& id, double x, double y) {
    return CreateOverlay{.id = id, .text = QStringLiteral("Hello there"), .x = x, .y = y};
}

}  // namespace

TEST(CreateStudioRows, ClipToolsFitTheKind) {
    // The order is part of the check. A video has "Cut" where the stills have "Length", a text
    // screen has no "Filter", and "Full edit" is there for photos alone.
    const struct {
        ClipKind kind;
        QStringList labels;
    } cases[] = {
        {ClipKind::photo, {"Length", "Split", "Filter", "Full edit", "Cover", "Copy", "Delete"}},
        {ClipKind::video, {"Cut", "Sound, fit", "Split", "Filter", "Cover", "Copy", "Delete"}},
        {ClipKind::text, {"Words", "Length", "Split", "Cover", "Copy", "Delete"}},
    };
    for (const auto& row : cases) EXPECT_EQ(labelsOf(createClipTools(row.kind)), row.labels) << nameOf(row.kind).toStdString();
    // This loop goes over clipKinds and not over the table, so it also reaches a kind that has
    // been added there but has no row above.
    for (ClipKind kind : clipKinds)
        for (const CreateToolRow& row : createClipTools(kind)) EXPECT_FALSE(row.icon.isEmpty()) << row.label.toStdString();
}

TEST(CreateStudioRows, MusicTurnsIntoSoundOnceThereIsSound) {
    CreateProject project(QStringLiteral("d"), QStringLiteral("n"));
    // "Music" is at index 2, and the checks below read that index: the label changes, but the tool
    // stays in its place.
    const QStringList silent{"Text", "Sticker", "Music", "Captions", "Words, links", "Shape", "Cover"};
    EXPECT_EQ(labelsOf(createPostTools(project)), silent);
    project.voices.push_back(CreateVoice{});
    EXPECT_EQ(createPostTools(project)[2].label, QStringLiteral("Sound"));
    // The voices go before the music comes, to show that either of them alone is enough for
    // "Sound".
    project.voices.clear();
    project.music = CreateMusic{.file = QStringLiteral("s.mp3"), .name = QStringLiteral("Song")};
    EXPECT_EQ(createPostTools(project)[2].label, QStringLiteral("Sound"));
}

TEST(CreateStudioRows, ChipsStandForEachLayerInOrder) {
    CreateLink link;
    TimedWords caption(std::chrono::milliseconds(0), std::chrono::milliseconds(500), QStringLiteral("Hi"));
    const struct {
        // A row holds a function that fills in a project, so the row names only the layers it
        // needs and starts from an empty project.
        std::function<void(CreateProject&)> make;
        QStringList texts;
    } cases[] = {
        {[](CreateProject&) {}, {}},
        {[](CreateProject& p) {
             // Overlay text is shown whole up to 14 characters; the 15 of the last overlay become
             // the first 14 and an ellipsis. An overlay without text still gets a chip, with the
             // ellipsis alone. Song names follow the same rule further down, with a limit of 16.
             p.overlays = {CreateOverlay{.id = QStringLiteral("o1"), .text = QStringLiteral("😂"), .sticker = true},
                           CreateOverlay{.id = QStringLiteral("o2")},
                           CreateOverlay{.id = QStringLiteral("o3"), .text = QStringLiteral("Fourteen chars")},
                           CreateOverlay{.id = QStringLiteral("o4"), .text = QStringLiteral("Fifteen chars!!")}};
         },
         {"😂", "…", "Fourteen chars", "Fifteen chars!…"}},
        {[](CreateProject& p) { p.music = CreateMusic{.name = QStringLiteral("Sixteen letters.")}; }, {"Sixteen letters."}},
        {[](CreateProject& p) { p.music = CreateMusic{.name = QStringLiteral("Seventeen letters")}; }, {"Seventeen letter…"}},
        {[](CreateProject& p) { p.voices.resize(1); }, {"1 voice-over"}},
        {[](CreateProject& p) { p.voices.resize(3); }, {"3 voice-overs"}},
        {[&](CreateProject& p) { p.captions = {caption, caption}; }, {"2 captions"}},
        {[&](CreateProject& p) {
             // Captions that are turned off keep their chip, marked as off, so they can still be
             // found.
             p.captions = {caption};
             p.captionsOn = false;
         },
         {"1 captions (off)"}},
        {[](CreateProject& p) { p.title = QStringLiteral("Title"); }, {"Words"}},
        {[](CreateProject& p) { p.text = QStringLiteral("Body"); }, {"Words"}},
        {[&](CreateProject& p) { p.links = {link}; }, {"Words · 1 link"}},
        {[&](CreateProject& p) {
             // The layers are filled in backwards here, yet the chips come out as overlays, music,
             // voices, words: the order is fixed by createLayerChips.
             p.links = {link, link};
             p.voices.resize(2);
             p.music = CreateMusic{.name = QStringLiteral("Song")};
             p.overlays = {CreateOverlay{.id = QStringLiteral("o"), .text = QStringLiteral("Hi")}};
         },
         {"Hi", "Song", "2 voice-overs", "Words · 2 links"}},
    };
    for (const auto& row : cases) {
        CreateProject project(QStringLiteral("d"), QStringLiteral("n"));
        row.make(project);
        const std::vector<CreateChip> chips = createLayerChips(project);
        EXPECT_EQ(chipTexts(chips), row.texts);
        // Overlay chips come first and in the project's order, so the same index fits both lists.
        for (size_t i = 0; i < project.overlays.size(); ++i) EXPECT_EQ(chips[i].overlayId, project.overlays[i].id);
    }
}

TEST(CreateStudioRows, TilesShowWordsAndAreNamedByKindPlaceAndLength) {
    // Lengths are shown with one decimal: the video's 5.25 - 1 = 4.25 reads "4.3 s". The text
    // screen of 0.2 s reads "0.5 s", the shortest a still counts as, and the last row sets no
    // seconds and gets the default of 3. A text screen without words shows "Aa" as a placeholder.
    const struct {
        CreateClip clip;
        const char* words;
        const char* name;
    } cases[] = {
        {CreateClip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .seconds = 3}, "", "Photo 2 of 4, 3.0 s"},
        {CreateClip{.id = QStringLiteral("v"), .kind = ClipKind::video, .trimStart = 1, .trimEnd = 5.25}, "", "Video 2 of 4, 4.3 s"},
        {CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text, .seconds = 0.2}, "Aa", "Text screen 2 of 4, 0.5 s"},
        {CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text, .text = QStringLiteral("Hi")}, "Hi", "Text screen 2 of 4, 3.0 s"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(createTileWords(row.clip), QString::fromUtf8(row.words));
        // The position passed in counts from zero, so 1 reads as "2 of 4".
        EXPECT_EQ(createTileName(row.clip, 1, 4), QString::fromUtf8(row.name));
    }
}

TEST(CreateStudioCanvas, TheCanvasTakesTheShapeInTheSpaceGiven) {
    // The canvas is the largest one of the shape that fits. Wide at full width needs 360 × 9 / 16
    // = 202.5 of height and fits in 500. Tall would need 640, so the height sets the limit and the
    // width becomes 500 × 9 / 16 = 281.25.
    const struct {
        QSizeF space;
        CreateShape shape;
        QSizeF size;
    } cases[] = {
        {{360, 500}, CreateShape::wide, {360, 202.5}},
        {{360, 500}, CreateShape::square, {360, 360}},
        {{360, 500}, CreateShape::portrait, {360, 450}},
        {{360, 500}, CreateShape::tall, {281.25, 500}},
        {{1200, 600}, CreateShape::tall, {337.5, 600}},
        {{1200, 600}, CreateShape::wide, {1066.6666666666667, 600}},
        {{1200, 900}, CreateShape::wide, {1200, 675}},
    };
    for (const auto& row : cases) {
        const QSizeF size = createCanvasSize(row.space, row.shape);
        EXPECT_NEAR(size.width(), row.size.width(), 1e-6) << nameOf(row.shape).toStdString();
        EXPECT_NEAR(size.height(), row.size.height(), 1e-6) << nameOf(row.shape).toStdString();
    }
}

TEST(CreateStudioCanvas, HitsFindTheTopMostOverlayWithinTheMargin) {
    const QSizeF canvas(360, 640);
    // Two words overlays stacked in the middle and one up high.
    const std::vector<CreateOverlay> shown{wordsAt("low", 0.5, 0.5), wordsAt("high", 0.5, 0.5), wordsAt("top", 0.5, 0.1)};
    // The rectangle comes from the code that lays out the words, so the points below stay right
    // whatever size the font gives them.
    const QRectF middle = createOverlayRect(canvas, shown[0]);
    const QPointF justAbove(middle.center().x(), middle.top() - 10);
    const QPointF farAbove(middle.center().x(), middle.top() - 14);
    // The first two overlays share a place, and the hit is 1, the later one, since later overlays
    // lie on top. The points 10 and 14 above the edge pin the drag margin between them: the first
    // is caught with it, the second is not.
    const struct {
        QPointF point;
        double margin;
        std::optional<int> hit;
    } cases[] = {
        {middle.center(), 0, 1},
        {middle.center(), createCanvas::dragMargin, 1},
        {justAbove, 0, std::nullopt},
        {justAbove, createCanvas::dragMargin, 1},
        {farAbove, createCanvas::dragMargin, std::nullopt},
        {QPointF(180, 64), 0, 2},
        {QPointF(5, 630), createCanvas::dragMargin, std::nullopt},
    };
    for (const auto& row : cases)
        EXPECT_EQ(createOverlayHit(canvas, shown, row.point, row.margin), row.hit) << row.point.x() << "," << row.point.y();
}

TEST(CreateStudioCanvas, ADragMovesTheCentreAndStopsShortOfTheEdges) {
    // The distance is divided by the canvas size: 36 / 360 moves x from 0.5 to 0.6, and -64 / 640
    // moves y from 0.3 to 0.2. The centre is kept between 0.02 and 0.98 on each axis by itself, so
    // a far drag sideways leaves y alone.
    const struct {
        QPointF distance;
        double x;
        double y;
    } cases[] = {
        {{36, -64}, 0.6, 0.2}, {{-1000, 0}, 0.02, 0.3}, {{1000, 1000}, 0.98, 0.98}, {{0, -1000}, 0.5, 0.02},
    };
    for (const auto& row : cases) {
        CreateOverlay overlay = wordsAt("o", 0.5, 0.3);
        createMoveOverlay(overlay, row.distance, QSizeF(360, 640));
        EXPECT_NEAR(overlay.x, row.x, 1e-9);
        EXPECT_NEAR(overlay.y, row.y, 1e-9);
    }
}
