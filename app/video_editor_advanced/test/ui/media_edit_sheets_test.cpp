/*
 * Checks the widgets and helper functions for cropping a picture, editing a track's times and
 * level, choosing how long photos show, and previewing stacked photo layers. Geometry and layer
 * lookup are tested as plain functions with tables of cases; the widgets are driven with key,
 * mouse and button events and then read back through their text, state or painted pixels.
 * Callbacks write what the widgets report into local variables, so a test can compare the whole
 * sequence. The dialog and the preview finish their work through the event loop, so their tests
 * wait for a visible result before judging it.
 */
#include "video_editor_advanced/src/ui/crop_overlay.h"
#include "video_editor_advanced/src/ui/media_edit_preview.h"
#include "video_editor_advanced/src/ui/photo_length_dialog.h"
#include "video_editor_advanced/src/ui/track_edit_sheet.h"
#include "screen_probe.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// The name is built from the id, so track 5 is called "t5" and a test can look for it in a sheet's
// title. The path stays unset; a test that needs a picture fills it in afterwards.
EditTrack sheetTrack(int id, TrackKind kind, double start, double length, int layer = 0, bool still = false) {
    EditTrack made;
    made.id = id;
    made.kind = kind;
    made.start = start;
    made.length = length;
    made.layer = layer;
    made.isStill = still;
    made.name = QStringLiteral("t%1").arg(id);
    return made;
}

// Selecting everything first makes the typed keys replace the old text instead of adding to it.
// The field changes once per key, so "2,5" passes through "2" and "2," and the sheet has to cope
// with these half-typed values too.
void typeInto(TextField* field, const QString& text) {
    field->input()->selectAll();
    QTest::keyClicks(field->input(), text);
}

void expectCrop(const EditCrop& crop, EditCrop want) {
    EXPECT_NEAR(crop.left, want.left, 1e-9);
    EXPECT_NEAR(crop.top, want.top, 1e-9);
    EXPECT_NEAR(crop.right, want.right, 1e-9);
    EXPECT_NEAR(crop.bottom, want.bottom, 1e-9);
}

}  // namespace

TEST(CropOverlay, CornersMoveTheirTwoEdgesAndStopWithinThePicture) {
    using crop::Corner;
    struct Case {
        Corner corner;
        double dx, dy;
        EditCrop want;
    };
    // The four numbers are edge positions as fractions of the picture, measured from its top left,
    // not a width and height. Dragging the top left corner therefore leaves 0.6 and 0.7 as they
    // are. The smallest crop is 0.05 each way, so a far drag of that corner ends at 0.6 - 0.05 =
    // 0.55 and 0.7 - 0.05 = 0.65.
    const EditCrop start{0.2, 0.2, 0.6, 0.7};
    const std::vector<Case> cases = {
        {Corner::topLeft, 0.1, 0.05, {0.3, 0.25, 0.6, 0.7}},
        {Corner::topLeft, 2, 2, {0.55, 0.65, 0.6, 0.7}},          // past the other corner: 5 % short of it
        {Corner::topLeft, -1, -1, {0, 0, 0.6, 0.7}},              // never outside the picture
        {Corner::bottomRight, 1, 1, {0.2, 0.2, 1, 1}},
        {Corner::bottomRight, -1, -1, {0.2, 0.2, 0.25, 0.25}},
        {Corner::topRight, 0.1, -0.1, {0.2, 0.1, 0.7, 0.7}},      // width and height change apart
        {Corner::bottomLeft, -0.1, 0.1, {0.1, 0.2, 0.6, 0.8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.corner));
        expectCrop(crop::dragCorner(start, c.corner, c.dx, c.dy), c.want);
    }
    // The picture's box: as wide as the area for a wider picture, as high for a taller one.
    EXPECT_EQ(crop::pictureBox(QSizeF(400, 260), 16.0 / 9), QRectF(0, 17.5, 400, 225));
    // The spare space is split evenly on both sides. At ratio 0.5 the full height of 260 gives a
    // width of 130, leaving (400 - 130) / 2 = 135 on the left; at 16:9 the width of 400 gives a
    // height of 225 and 17.5 above.
    EXPECT_EQ(crop::pictureBox(QSizeF(400, 260), 0.5), QRectF(135, 0, 130, 260));
}

TEST(CropOverlay, HandlesTakeTheArrowsInStepsOfOnePercentAndReportEachMove) {
    std::vector<EditCrop> reported;
    // An empty crop stands for the whole picture, edges 0, 0, 1, 1. With a ratio of 2 the
    // picture's box in the 400 by 260 overlay is 400 by 200, starting 30 from the top.
    CropOverlay overlay({}, 2, [&](EditCrop crop) { reported.push_back(crop); });
    overlay.resize(400, 260);
    overlay.show();
    CropHandle* corner = overlay.handle(crop::Corner::topLeft);
    EXPECT_EQ(corner->accessibleName(), "Top left corner");
    EXPECT_EQ(corner->focusPolicy(), Qt::StrongFocus);
    // Converting to QRectF first gives the exact middle; the centre of an integer QRect is rounded
    // to a whole pixel.
    EXPECT_EQ(QRectF(corner->geometry()).center(), QPointF(0, 30)) << "centred on its corner of the picture's box";
    QTest::keyClick(corner, Qt::Key_Right);
    QTest::keyClick(corner, Qt::Key_Right);
    QTest::keyClick(corner, Qt::Key_Down);
    ASSERT_EQ(reported.size(), 3u);
    expectCrop(reported.back(), {0.02, 0.01, 1, 1});
    // Three steps left from 0.02 would reach -0.01, so the last one has to stop at the picture's
    // edge.
    QTest::keyClick(corner, Qt::Key_Left);
    QTest::keyClick(corner, Qt::Key_Left);
    QTest::keyClick(corner, Qt::Key_Left);
    expectCrop(overlay.cropShown(), {0, 0.01, 1, 1});

    CropHandle* far = overlay.handle(crop::Corner::bottomRight);
    // The drag is measured from the point that was pressed. Moving 100 of the box's 400 pixels
    // left and 50 of its 200 up takes a quarter off both edges, from 1 to 0.75.
    QTest::mousePress(far, Qt::LeftButton, {}, QPoint(14, 14));
    QTest::mouseMove(far, QPoint(14 - 100, 14 - 50));
    expectCrop(overlay.cropShown(), {0, 0.01, 0.75, 0.75});
}

TEST(MediaEditPreview, ShowsThePhotoLayersCoveringThePlayheadLowestFirst) {
    EditProject project;
    project.video = sheetTrack(1, TrackKind::video, 0, 10);
    // The overlays are listed out of layer order, so the expected order at 2 seconds can come from
    // sorting by layer and not from the list. Their spans are 2 to 5, 1 to 5 and 5 to 6 seconds,
    // which puts two ends and a start at the same moment.
    project.overlays = {sheetTrack(2, TrackKind::video, 2, 3, 2, true), sheetTrack(3, TrackKind::video, 1, 4, 1, true),
                        sheetTrack(4, TrackKind::video, 5, 1, 3, true)};
    auto ids = [&](double at) {
        std::vector<int> shown;
        for (const EditTrack& layer : layersAt(project, at)) shown.push_back(layer.id);
        return shown;
    };
    // The main video covers this time but is not a layer, so the result is empty.
    EXPECT_EQ(ids(0.5), std::vector<int>{});
    EXPECT_EQ(ids(2), (std::vector<int>{3, 2})) << "a layer shows from its start; the higher one over the lower";
    EXPECT_EQ(ids(5), std::vector<int>{4}) << "and no more at its end";
}

TEST(TrackEditSheet, FieldsKeepEachOtherInStepAndTakeCommas) {
    ScreenProbe probe;
    EditTrack sound = sheetTrack(7, TrackKind::audio, 12, 4);
    sound.volume = 1;
    // The second argument is the time the sheet counts from: a sound starting at 12 shows a start
    // of 2.0, and with its length of 4 an end of 6.0.
    TrackEditSheet sheet(sound, 10, {}, {});
    sheet.show();
    EXPECT_EQ(sheet.startField()->controller()->text(), "2.0");
    EXPECT_EQ(sheet.endField()->controller()->text(), "6.0");
    EXPECT_EQ(sheet.lengthField()->controller()->text(), "4.0");

    // A new start keeps the length and moves the end: 2.5 + 4 = 6.5. A new end keeps the start and
    // changes the length instead.
    typeInto(sheet.startField(), "2,5");
    EXPECT_EQ(sheet.endField()->controller()->text(), "6.5");
    typeInto(sheet.endField(), "1");
    EXPECT_EQ(sheet.lengthField()->controller()->text(), "0.2") << "an end before the start leaves the shortest length";
    // The end becomes 2.5 + 3.25 = 5.75 and is shown with one decimal as 5.8. The rounding is for
    // display; the answer below still carries 3.25.
    typeInto(sheet.lengthField(), "3,25");
    EXPECT_EQ(sheet.endField()->controller()->text(), "5.8");
    typeInto(sheet.startField(), "soon");
    EXPECT_EQ(sheet.endField()->controller()->text(), "5.8") << "an unreadable field leaves the others alone";

    const TrackSheetAnswer answer = sheet.answer(QStringLiteral("done"));
    // The start field still holds "soon", so the answer has no start, while the readable length is
    // passed on.
    EXPECT_FALSE(answer.start);
    ASSERT_TRUE(answer.length);
    EXPECT_DOUBLE_EQ(*answer.length, 3.25);
    EXPECT_EQ(readSeconds(QStringLiteral(" 1,5 ")), 1.5);
    EXPECT_FALSE(readSeconds(QString()));

    // A sound's level runs 0 to 200 % in steps of 5 %.
    QSlider* level = sheet.levelSlider();
    EXPECT_EQ(level->maximum(), 40);
    level->setValue(level->maximum());
    EXPECT_EQ(sheet.levelText(), "200%");
    level->setValue(1);
    EXPECT_EQ(sheet.levelText(), "5%");
    EXPECT_DOUBLE_EQ(sheet.answer(QStringLiteral("done")).level, 0.05);
    EXPECT_TRUE(probe.shows("Longer than the sound repeats it; shorter cuts it."));
    EXPECT_FALSE(probe.find("Edit the sound…")) << "no editor slot, no way to one";
}

TEST(TrackEditSheet, LayerArrowsMoveThePhotoAtOnceAndStopAtTheEnds) {
    std::vector<std::pair<int, bool>> moves;
    // Layer 3 is absent from the list, so moving up from 2 must land on 4, the next layer in use,
    // and not on 2 + 1.
    TrackEditSheet sheet(sheetTrack(5, TrackKind::video, 0, 3, 2, true), 0, {1, 2, 4},
                         {.moveLayer = [&](int layer, bool up) { moves.emplace_back(layer, up); }, .offersEditor = true});
    sheet.show();
    ScreenProbe probe(&sheet);
    EXPECT_TRUE(probe.shows("Photo layer #2: t5"));
    EXPECT_EQ(sheet.layerText(), "Layer #2 of 3  ·  higher shows on top");
    EXPECT_EQ(sheet.levelSlider()->maximum(), 20) << "opacity runs 0 to 100 %";
    EXPECT_TRUE(probe.find("Edit the photo…"));
    ASSERT_TRUE(probe.click("Higher (on top of the next)"));
    EXPECT_EQ(sheet.layerText(), "Layer #4 of 3  ·  higher shows on top");
    EXPECT_FALSE(probe.widget("Higher (on top of the next)")->isEnabled()) << "on the highest layer";
    ASSERT_TRUE(probe.click("Lower (under the next)"));
    ASSERT_TRUE(probe.click("Lower (under the next)"));
    EXPECT_FALSE(probe.widget("Lower (under the next)")->isEnabled());
    // Each report names the layer the photo was leaving, not the one it reached: up from 2, down
    // from 4, down from 2. They arrive on the click itself, without asking the sheet for its
    // answer.
    EXPECT_EQ(moves, (std::vector<std::pair<int, bool>>{{2, true}, {4, false}, {2, false}}));
}

TEST(PhotoLengthDialog, AcceptsLengthsInRangeOrUntilTheEnd) {
    struct Case {
        QString text;
        bool untilEnd;
        std::optional<double> answer;  // none: Next stays disabled
    };
    // Both limits are accepted themselves. In the last case 0.1 is out of range, yet the answer is
    // valid because "until the end" overrides the field; that choice is reported as -1.
    const std::vector<Case> cases = {
        {QStringLiteral("12,5"), false, 12.5}, {QStringLiteral("0.2"), false, 0.2}, {QStringLiteral("14400"), false, 14400},
        {QStringLiteral("0.1"), false, std::nullopt}, {QStringLiteral("14400.5"), false, std::nullopt},
        {QStringLiteral("five"), false, std::nullopt}, {QStringLiteral("0.1"), true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        VirtualTime time;
        Navigator navigator;
        navigator.resize(420, 700);
        navigator.show();
        navigator.push(PageRoute::of([] { return new QWidget; }));
        // The outer optional is empty while the dialog is still open; the inner one is the
        // dialog's own answer. Keeping them apart lets the test tell "not answered yet" from
        // "answered without a length".
        std::optional<std::optional<double>> answer;
        // The pointers are passed as parameters, not captured, because a coroutine keeps its
        // parameters in its own frame, while captures belong to the temporary lambda, which is
        // gone once this statement ends and the coroutine may still be waiting.
        startTask(QStringLiteral("test"), [](Navigator* on, std::optional<std::optional<double>>* out) -> QCoro::Task<> {
            auto asking = askPhotoLength(on, 3, QStringLiteral("the video"));
            *out = co_await asking;
        }(&navigator, &answer));
        ScreenProbe probe(&navigator);
        // The dialog is opened by the task, so it may not exist yet. The assertion also guards the
        // pointer used below.
        ASSERT_TRUE(probe.waitFor([&] { return navigator.findChild<PhotoLengthDialog*>() != nullptr; }));
        auto* dialog = navigator.findChild<PhotoLengthDialog*>();
        EXPECT_TRUE(probe.shows("How long does each photo show?"));
        EXPECT_TRUE(probe.shows("One after another, sharing the time left equally"));
        dialog->lengthField()->controller()->setText(c.text);
        if (c.untilEnd) {
            EXPECT_TRUE(probe.shows("Use 0.2 to 14400."));
            dialog->untilTheEndChoice()->setChecked(true);
            EXPECT_FALSE(dialog->lengthField()->isEnabled());
        }
        EXPECT_EQ(dialog->nextButton()->isEnabled(), c.answer.has_value());
        if (!c.answer) {
            EXPECT_TRUE(probe.shows("Use 0.2 to 14400."));
            // Clicking a disabled button does nothing in Qt. Letting the event loop settle gives a
            // wrongly sent answer time to arrive before the check that there is none.
            dialog->nextButton()->click();
            settleEventLoop();
            EXPECT_FALSE(answer) << "the dialog stays";
            continue;
        }
        dialog->nextButton()->click();
        ASSERT_TRUE(probe.waitFor([&] { return answer.has_value(); }));
        ASSERT_TRUE(*answer);
        EXPECT_DOUBLE_EQ(**answer, *c.answer);
    }
}

TEST(MediaEditPreview, DrawsTheStillThenTheLayersOverItOnceTheyAreRead) {
    QTemporaryDir folder;
    auto file = [&](const QString& name, QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = folder.filePath(name);
        image.save(path);
        return path;
    };
    EditProject project;
    project.video = sheetTrack(1, TrackKind::video, 0, 10, 0, true);
    // The sizes decide which pixels tell the pictures apart. Scaled to a height of 180, the still
    // fills the width of 320, the red picture covers x 120 to 200 and the green one 140 to 180. So
    // x = 10 shows the still, 130 the lower layer and 160 the upper.
    project.video->path = file("still.png", QSize(160, 90), Qt::blue);
    EditTrack lower = sheetTrack(2, TrackKind::video, 0, 5, 1, true);
    lower.path = file("lower.png", QSize(40, 90), Qt::red);
    EditTrack upper = sheetTrack(3, TrackKind::video, 2, 5, 2, true);
    upper.path = file("upper.png", QSize(20, 90), Qt::green);
    // Listed top layer first, so drawing in list order would paint red over green and fail.
    project.overlays = {upper, lower};
    double playhead = 3;
    // The preview asks for the playhead through this function, so changing the variable is enough
    // to move it at the next drawing.
    MediaEditPreview preview(project, [&] { return playhead; }, {});
    preview.resize(320, 180);
    preview.show();
    auto drawn = [&] {
        QImage image(preview.size(), QImage::Format_RGB32);
        preview.render(&image);
        return image;
    };
    // One timer covers both waits, ten seconds in total. If the pictures do not appear, the loops
    // end and the colour checks fail instead of hanging.
    QElapsedTimer waited;
    waited.start();
    while (drawn().pixelColor(10, 90) != QColor(Qt::blue) && waited.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QImage image;
    while (waited.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        image = drawn();
        if (image.pixelColor(160, 90) == QColor(Qt::green)) break;
    }
    EXPECT_EQ(image.pixelColor(10, 90), QColor(Qt::blue)) << "the still, fitted";
    EXPECT_EQ(image.pixelColor(130, 90), QColor(Qt::red)) << "the lower layer around the upper one";
    EXPECT_EQ(image.pixelColor(160, 90), QColor(Qt::green)) << "the higher layer on top";
    // The lower layer ran from 0 to 5 and is over; the upper runs from 2 to 7 and remains, with
    // the still visible around it.
    playhead = 6;
    image = drawn();
    EXPECT_EQ(image.pixelColor(160, 90), QColor(Qt::green)) << "the upper one still shows";
    EXPECT_EQ(image.pixelColor(130, 90), QColor(Qt::blue)) << "the lower one has ended";
}
