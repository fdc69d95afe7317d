// The photo editor page driven as a member drives it: opened through editPhoto and
// editProfilePhoto on a navigator of its own, pressed and dragged through the probe and mouse
// events, and judged by the pixels of the JPEG it gives back.
#include "jpeg_frame.h"
#include "photo_editor/src/photo_editor_faces.h"
#include "photo_editor/src/ui/editor_button.h"
#include "photo_editor/src/ui/photo_canvas.h"
#include "photo_editor/src/ui/photo_editor_controls.h"
#include "photo_editor/src/ui/photo_editor_page.h"
#include "photo_editor/src/ui/photo_editor_view.h"
#include "screen_probe.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/overlays/overlay_text_sheet.h"
#include "ui/src/overlays/velto_colour_sliders.h"

#include <QApplication>
#include <QBuffer>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Expected blends further down are worked out from this colour, such as red 126 under the
// highlighter; changing it changes them too.
const QRgb photoColour = qRgb(40, 90, 160);

QByteArray encoded(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format, 95);
    return bytes;
}

// Points in the tests are in this default 400 × 300 photo, whose middle is (200, 150).
QByteArray plainPhoto(QSize size = QSize(400, 300), const char* format = "PNG") {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(photoColour);
    return encoded(picture, format);
}

bool near(QRgb a, QRgb b, int within = 30) {
    return std::abs(qRed(a) - qRed(b)) <= within && std::abs(qGreen(a) - qGreen(b)) <= within &&
           std::abs(qBlue(a) - qBlue(b)) <= within;
}

// The editor pushed through editPhoto or editProfilePhoto, on virtual time.
struct EditorSetup {
    // The order of the members matters: probe is given the navigator's address and is therefore
    // built after it and destroyed before it, and time, declared first, outlives them all.
    VirtualTime time;
    AnimationsOff still;
    RouteRegistry::Scope routes;
    Navigator navigator;
    ScreenProbe probe{&navigator};
    // Two optionals with two meanings: the outer one stays empty while the editor runs, the inner
    // one is empty when it closed without a picture.
    std::optional<std::optional<QByteArray>> answer;

    // The members are built before this body runs, so the routes scope already exists when the
    // pages are registered. The empty page pushed last gives the editor something to lie on and go
    // back to.
    EditorSetup() {
        registerPhotoEditorPages();
        navigator.resize(420, 760);
        navigator.show();
        navigator.push(PageRoute::of([] { return new QWidget; }));
    }
    void open(QByteArray bytes, bool profile = false) {
        // Setup, bytes and flag go in as arguments, not captures: a coroutine copies its
        // parameters into its frame, while the lambda's own object may be gone when co_await
        // resumes. The setup itself must outlive the task, which writes answer through the
        // pointer.
        startTask(QStringLiteral("test"), [](EditorSetup* setup, QByteArray b, bool p) -> QCoro::Task<> {
            auto editing = p ? editProfilePhoto(&setup->navigator, std::move(b)) : editPhoto(&setup->navigator, std::move(b));
            setup->answer = co_await editing;
        }(this, std::move(bytes), profile));
        time.advance(milliseconds(0));
    }
    bool openAndWait(QByteArray bytes, bool profile = false) {
        open(std::move(bytes), profile);
        // Until the page is up there is no editor, so the null check comes first; after that the
        // wait lasts until the main screen shows. False means it did not come within the 60
        // seconds.
        return probe.waitFor([&] { return editor() && editor()->screen() == PhotoEditorView::Screen::main; }, seconds(60));
    }
    // Looked up afresh at each call and null before the page is pushed; tests that keep the
    // pointer rely on the editor staying open.
    PhotoEditorView* editor() const { return navigator.findChild<PhotoEditorView*>(); }
    // A button, or a tool that stays lit while chosen (announced as a check box).
    bool press(const QString& name) {
        // The search leaves the role it matched here, because the click needs the same name and
        // role to reach the same widget. A button wins over a check box with the same name.
        QAccessible::Role role = QAccessible::Button;
        auto found = [&] {
            for (QAccessible::Role r : {QAccessible::Button, QAccessible::CheckBox})
                if (probe.find(name, r)) {
                    role = r;
                    return true;
                }
            return false;
        };
        if (!probe.waitFor(found, seconds(5))) {
            ADD_FAILURE() << name.toStdString() << " not among:\n" << probe.describe().toStdString();
            return false;
        }
        const bool clicked = probe.click(name, role);
        time.advance(milliseconds(0));
        return clicked;
    }
    // A drag on the canvas through points of the photo.
    void drag(std::vector<QPointF> photoPoints) {
        PhotoCanvas* canvas = editor()->canvas();
        // The mapping is asked for anew at each point, so the drag still follows the photo if the
        // view shifts under it. photoPoints must not be empty, as front and back are read.
        auto at = [&](QPointF p) { return canvas->photoToWidget().map(p).toPoint(); };
        QTest::mousePress(canvas, Qt::LeftButton, {}, at(photoPoints.front()));
        for (size_t i = 1; i < photoPoints.size(); ++i) QTest::mouseMove(canvas, at(photoPoints[i]));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(photoPoints.back()));
        time.advance(milliseconds(0));
    }
    bool waitForAnswer() {
        return probe.waitFor([&] { return answer.has_value(); }, seconds(60));
    }
    QImage answered() const { return answer && *answer ? QImage::fromData(**answer) : QImage(); }
};

std::vector<QPointF> line(QPointF from, QPointF to, int steps = 20) {
    std::vector<QPointF> points;
    // Both ends are included, so 20 steps give 21 points: from x = 50 to 350 they lie 15 pixels
    // apart.
    for (int i = 0; i <= steps; ++i) points.push_back(from + (to - from) * (double(i) / steps));
    return points;
}

// A PNG whose header claims 100000 × 100000 pixels.
QByteArray hugeHeaderPng() {
    // The bitwise CRC-32 that PNG puts after each chunk, low bit first. 0u − (c & 1u) is all ones
    // when the low bit is set and zero otherwise, so the polynomial is mixed in only then.
    auto crc = [](const QByteArray& data) {
        quint32 c = 0xFFFFFFFFu;
        for (char byte : data) {
            // Without the cast a char above 127 could be sign-extended and flip the upper 24 bits
            // too.
            c ^= quint8(byte);
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    // PNG writes numbers with the high byte first: 100000 is 0x000186A0 and becomes 00 01 86 A0.
    auto be32 = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    // The 13 bytes of data are two sizes of four bytes and five single bytes; the explicit length
    // 5 is needed because the literal holds zeros.
    QByteArray ihdr = QByteArray("IHDR") + be32(100000) + be32(100000) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // The checksum covers the chunk's type and data but not its length. It is right, so the header
    // itself is well formed, although the whole is only 33 bytes and no pixels follow.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc(ihdr));
}

}  // namespace

TEST(PhotoEditorPage, FinishedAtOnceGivesAFullColourJpegThatFitsAndClosedAtOnceGivesNone) {
    {
        EditorSetup setup;
        QImage wide(3000, 1500, QImage::Format_RGB32);
        wide.fill(photoColour);
        ASSERT_TRUE(setup.openAndWait(encoded(wide, "JPG")));
        ASSERT_TRUE(setup.press("Done"));
        ASSERT_TRUE(setup.waitForAnswer());
        // The outer optional is known to be filled here; this checks the inner one before it is
        // dereferenced twice below.
        ASSERT_TRUE(*setup.answer);
        const std::optional<JpegFrame> frame = jpegFrame(**setup.answer);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->size, QSize(2000, 1000));
        EXPECT_EQ(frame->sampling, (std::vector<int>{0x11, 0x11, 0x11}));
    }
    {
        EditorSetup setup;
        QImage clear(200, 100, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) clear.setPixel(x, y, qRgba(0, 0, 255, 255));
        ASSERT_TRUE(setup.openAndWait(encoded(clear, "PNG")));
        ASSERT_TRUE(setup.press("Done"));
        ASSERT_TRUE(setup.waitForAnswer());
        const QImage back = setup.answered();
        ASSERT_EQ(back.size(), QSize(200, 100));
        EXPECT_TRUE(near(back.pixel(150, 50), qRgb(255, 255, 255), 8)) << "transparent areas come back white";
        EXPECT_TRUE(near(back.pixel(50, 50), qRgb(0, 0, 255), 20));
        EXPECT_TRUE(jpegFrame(**setup.answer));
    }
    {
        EditorSetup setup;
        ASSERT_TRUE(setup.openAndWait(plainPhoto()));
        ASSERT_TRUE(setup.press("Cancel"));
        ASSERT_TRUE(setup.waitForAnswer());
        EXPECT_FALSE(*setup.answer) << "no change: it closes without asking, with none";
    }
}

TEST(PhotoEditorPage, LeavingWithChangesAsksAndOnlyOkLeaves) {
    EditorSetup setup;
    ASSERT_TRUE(setup.openAndWait(plainPhoto()));
    ASSERT_TRUE(setup.press("Paint"));
    setup.drag(line(QPointF(50, 100), QPointF(350, 100)));
    // This Done closes only the painting screen and keeps its stroke; the Cancel after it is the
    // main screen's, which asks because the document has changed.
    ASSERT_TRUE(setup.press("Done"));
    ASSERT_TRUE(setup.press("Cancel"));
    ASSERT_TRUE(setup.probe.waitFor([&] { return setup.probe.shows("Close Image Editor?"); }));
    EXPECT_TRUE(setup.probe.shows(
        "Are you sure you want to close the Image Editor? Your changes will not be saved."));
    // The dialog's own Cancel keeps the editor.
    const auto buttons = setup.navigator.findChildren<QAbstractButton*>();
    QAbstractButton* stay = nullptr;
    // The dialog and the editor both have a Cancel, so the name alone does not tell them apart;
    // only the editor's is an EditorButton.
    for (QAbstractButton* b : buttons)
        if (b->text() == "Cancel" && !qobject_cast<EditorButton*>(b)) stay = b;
    ASSERT_TRUE(stay);
    stay->click();
    setup.time.advance(milliseconds(300));
    EXPECT_FALSE(setup.answer);
    ASSERT_TRUE(setup.press("Cancel"));
    ASSERT_TRUE(setup.probe.waitFor([&] { return setup.probe.shows("Close Image Editor?"); }));
    ASSERT_TRUE(setup.press("OK"));
    ASSERT_TRUE(setup.waitForAnswer());
    EXPECT_FALSE(*setup.answer);
}

TEST(PhotoEditorPage, BytesThatAreNoPictureOrTooLargeCloseWithNoneAndTheSentence) {
    // The first bytes fail as a format; the second carry a proper header for ten thousand million
    // pixels. Both must end alike, so the test opens them without waiting for the main screen and
    // waits for the answer instead.
    for (const QByteArray& bytes : {QByteArray("this is not a picture at all, only words"), hugeHeaderPng()}) {
        EditorSetup setup;
        setup.open(bytes);
        ASSERT_TRUE(setup.waitForAnswer());
        EXPECT_FALSE(*setup.answer);
        EXPECT_TRUE(NotificationBar::showing("The picture could not be opened."));
        // Taken down while its navigator is still there.
        NotificationBar::hide("The picture could not be opened.");
    }
}

TEST(PhotoEditorPage, EveryStepShowsInTheOutputAndUndoGoesBackToThePhotoAsOpened) {
    EditorSetup setup;
    ASSERT_TRUE(setup.openAndWait(plainPhoto()));
    PhotoEditorView* editor = setup.editor();

    ASSERT_TRUE(setup.press("Paint"));
    setup.drag(line(QPointF(50, 100), QPointF(350, 100)));
    ASSERT_TRUE(setup.press("Highlighter"));
    ASSERT_TRUE(setup.press("Yellow"));
    setup.drag(line(QPointF(200, 40), QPointF(200, 260)));
    ASSERT_TRUE(setup.press("Eraser"));
    // The eraser runs along the stroke's left part in steps of 2.75 pixels and ends 50 pixels
    // short of the highlighter's line at x = 200. What is left of the stroke is still one layer,
    // hence two in all.
    setup.drag(line(QPointF(40, 100), QPointF(150, 100), 40));
    ASSERT_TRUE(setup.press("Done"));
    ASSERT_EQ(editor->document().layers.size(), 2u);

    ASSERT_TRUE(setup.press("Text"));
    ASSERT_TRUE(setup.probe.waitFor([&] { return setup.probe.find("Text", QAccessible::EditableText) != nullptr; }));
    ASSERT_TRUE(setup.probe.type("Text", "Hi"));
    const QColor box = QColor::fromRgba(TextEntrySheet::colours()[5]);
    // The button's name is built from the sheet's own colour list, and the same box colour is
    // compared with the output at the end.
    ASSERT_TRUE(setup.press("Colour " + VeltoColourSliders::hex(box)));
    auto* boxed = setup.navigator.findChild<ToggleSwitch*>();
    ASSERT_TRUE(boxed);
    QTest::mouseClick(boxed, Qt::LeftButton);
    ASSERT_TRUE(setup.press("OK"));
    ASSERT_TRUE(setup.probe.waitFor([&] { return editor->document().layers.size() == 3; }));

    ASSERT_TRUE(setup.press("Crop/ Rotate"));
    ASSERT_TRUE(setup.press("Ratio"));
    ASSERT_TRUE(setup.probe.waitFor([&] { return setup.probe.shows("1*1"); }));
    ASSERT_TRUE(setup.probe.click("1*1"));
    setup.time.advance(milliseconds(300));
    ASSERT_TRUE(setup.press("Rotate"));
    ASSERT_TRUE(setup.press("Done"));
    // The photo as opened and one state each for painting, text and crop: the three drags of the
    // painting visit count as one step here, and so do the ratio and the turn together.
    EXPECT_EQ(editor->history().size(), 4);

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(setup.press("Undo"));
    EXPECT_FALSE(editor->history().canUndo());
    EXPECT_TRUE(editor->document().layers.empty());
    EXPECT_EQ(editor->document().geometry, PhotoGeometry{});
    const QImage opened = editor->canvas()->shown();
    EXPECT_TRUE(near(opened.pixel(opened.width() / 4, opened.height() / 3), photoColour, 2));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(setup.press("Redo"));
    EXPECT_FALSE(editor->history().canRedo());

    ASSERT_TRUE(setup.press("Done"));
    ASSERT_TRUE(setup.waitForAnswer());
    const QImage out = setup.answered();
    ASSERT_EQ(out.size(), QSize(300, 300));
    // Turned left after a centred square crop: the photo's (x, y) is the output's (y, 350 − x).
    auto at = [&](double x, double y) { return out.pixel(int(y), int(350 - x)); };
    // This lands on output pixel (100, 50). x must stay above 50 and at most 350, or the sample
    // falls outside the output.
    EXPECT_TRUE(near(at(300, 100), qRgb(0xF4, 0x43, 0x36))) << "the pen's stroke where it was not erased";
    EXPECT_TRUE(near(at(100, 100), photoColour, 12)) << "the erased half of the stroke";
    const QRgb marked = at(200, 60);
    EXPECT_FALSE(near(marked, photoColour, 12)) << "the highlighter";
    EXPECT_GT(qBlue(marked), 60) << "the photo shows through the highlighter";
    // Worked out per channel as 0.6 × photo + 0.4 × yellow: red is 0.6 × 40 + 0.4 × 255 = 126.
    EXPECT_TRUE(near(marked, qRgb(126, 148, 120), 20)) << "yellow at 0.4 over the photo";
    // The highlighter also passes x = 200 here, so finding the box's colour shows that the later
    // layer covers the earlier one.
    EXPECT_TRUE(near(at(200, 123), box.rgb(), 20)) << "the text's box, above its letters";
}

TEST(PhotoEditorPage, TheProfileEditorOffersCropThenTuneOpensSquareAndTuneChangesPixels) {
    EditorSetup setup;
    ASSERT_TRUE(setup.openAndWait(plainPhoto(), true));
    PhotoEditorView* editor = setup.editor();
    EXPECT_TRUE(setup.probe.find("Crop/ Rotate", QAccessible::Button));
    EXPECT_TRUE(setup.probe.find("Tune", QAccessible::Button));
    for (const char* absent : {"Paint", "Text", "Faces", "Filter", "Blur", "Emoji", "Stickers"})
        EXPECT_FALSE(setup.probe.find(absent, QAccessible::Button)) << absent;
    // Square from the start, before any tool is used: side 300, left (400 − 300) / 2 = 50.
    EXPECT_EQ(photoRender::cropRect(QSizeF(400, 300), editor->document().geometry).toRect(), QRect(50, 0, 300, 300));

    ASSERT_TRUE(setup.press("Crop/ Rotate"));
    EXPECT_TRUE(setup.probe.shows("1*1"));
    ASSERT_TRUE(setup.press("Done"));
    ASSERT_TRUE(setup.press("Tune"));
    for (const char* adjustment : {"Brightness", "Contrast", "Saturation", "Exposure", "Hue", "Temperature", "Fade", "Tint"})
        EXPECT_TRUE(setup.probe.find(adjustment, QAccessible::CheckBox)) << adjustment;
    ASSERT_TRUE(setup.press("Brightness"));
    editor->tuneControls()->slider()->setValue(60);
    // The red must rise above 70, from the photo's 40. The wait polls the canvas, so it does not
    // depend on the tuned picture being there at once.
    ASSERT_TRUE(setup.probe.waitFor([&] {
        const QImage shown = editor->canvas()->shown();
        return qRed(shown.pixel(shown.width() / 2, shown.height() / 2)) > qRed(photoColour) + 30;
    }, seconds(30)));
    ASSERT_TRUE(setup.press("Done"));
    ASSERT_TRUE(setup.press("Done"));
    ASSERT_TRUE(setup.waitForAnswer());
    const QImage out = setup.answered();
    ASSERT_EQ(out.size(), QSize(300, 300));
    EXPECT_GT(qRed(out.pixel(150, 150)), qRed(photoColour) + 30);
}

TEST(PhotoEditorPage, TheFacesBarShowsOnlyWithTheHookAndItsTestAndEveryVisitStartsFromThePhotoAsOpened) {
    // The hooks are static, so they are restored at the end of the test; left in place, the hook
    // set below would refer to visits and withLook after they are gone.
    ScopedRestore restore(PhotoEditorFaces::hooks, [](PhotoEditorFaces::Hooks& hooks) {
        hooks.editFaces = {};
        hooks.shownTest = [] { return true; };
    });
    {
        EditorSetup setup;
        ASSERT_TRUE(setup.openAndWait(plainPhoto()));
        EXPECT_FALSE(setup.probe.find("Faces", QAccessible::Button)) << "no hook, whatever the test says";
    }
    std::vector<std::pair<QByteArray, std::optional<Json>>> visits;
    QImage red(400, 300, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QByteArray withLook = encoded(red, "PNG");
    PhotoEditorFaces::hooks.editFaces = [&](QWidget*, QByteArray photo,
                                            std::optional<Json> look) -> QCoro::Task<std::optional<PhotoEditorFaces::Answer>> {
        // The visit is recorded before the answer is made, so the looks are numbered from 1: the
        // first visit answers 1, the second 2.
        visits.emplace_back(photo, look);
        co_return PhotoEditorFaces::Answer{withLook, Json{{"look", int(visits.size())}}};
    };
    PhotoEditorFaces::hooks.shownTest = [] { return false; };
    {
        EditorSetup setup;
        ASSERT_TRUE(setup.openAndWait(plainPhoto()));
        EXPECT_FALSE(setup.probe.find("Faces", QAccessible::Button)) << "the test says no";
    }
    PhotoEditorFaces::hooks.shownTest = [] { return true; };
    for (bool profile : {false, true}) {
        EditorSetup setup;
        const QByteArray opened = plainPhoto();
        ASSERT_TRUE(setup.openAndWait(opened, profile));
        QStringList order;
        QWidget* bar = setup.navigator.findChild<QWidget*>("photoEditorTools");
        ASSERT_TRUE(bar);
        for (EditorButton* button : bar->findChildren<EditorButton*>()) order << button->text();
        EXPECT_EQ(order, profile ? QStringList({"Crop/ Rotate", "Tune", "Faces"})
                                 : QStringList({"Text", "Crop/ Rotate", "Paint", "Faces"}));
        // The profile pass checks only the order of the bar. As it does not press Faces, visits
        // holds just the two calls of the general pass.
        if (profile) continue;
        QStringList keys;
        for (EditorButton* button : bar->findChildren<EditorButton*>()) keys << button->objectName();
        EXPECT_EQ(keys, QStringList({"open-text-editor-btn", "open-crop-rotate-editor-btn", "open-paint-editor-btn",
                                     "open-faces-btn"}));
        ASSERT_TRUE(setup.press("Faces"));
        ASSERT_TRUE(setup.probe.waitFor([&] {
            const QImage shown = setup.editor()->canvas()->shown();
            return qRed(shown.pixel(10, 10)) > 200;
        }, seconds(30)));
        ASSERT_TRUE(setup.press("Faces"));
        ASSERT_TRUE(setup.probe.waitFor([&] { return visits.size() == 2; }));
        EXPECT_EQ(visits[0].first, opened);
        EXPECT_EQ(visits[1].first, opened) << "the photo as opened, never the edited one";
        EXPECT_FALSE(visits[0].second);
        EXPECT_EQ(visits[1].second, (Json{{"look", 1}}));
        // visits grows when the hook is called, before its answer is taken in; this gives the page
        // time to store the second look.
        setup.time.advance(milliseconds(100));
        EXPECT_EQ(setup.navigator.findChild<PhotoEditorPage*>()->faces(), (Json{{"look", 2}}));
    }
}

TEST(PhotoEditorPage, ATextLayerOpensTheSheetWithItsBoxColourWhenBoxedAndItsTextColourOtherwise) {
    TextLayer boxed;
    boxed.text = "Hi";
    boxed.colour = Qt::white;
    boxed.background = QColor(0xE5, 0x39, 0x35);
    boxed.backgroundMode = TextBackground::backgroundAndColour;
    boxed.fontScale = 1.5;
    EXPECT_EQ(PhotoEditorPage::choiceOf(boxed), (TextChoice{"Hi", QColor(0xE5, 0x39, 0x35), true, 1.5}));
    // A box mode with a transparent background counts as no box, so the sheet shows the text's own
    // colour.
    TextLayer clearBox = boxed;
    clearBox.background = Qt::transparent;
    EXPECT_EQ(PhotoEditorPage::choiceOf(clearBox), (TextChoice{"Hi", QColor(Qt::white), false, 1.5}));
    TextLayer plain = boxed;
    plain.backgroundMode = TextBackground::colourOnly;
    EXPECT_EQ(PhotoEditorPage::choiceOf(plain), (TextChoice{"Hi", QColor(Qt::white), false, 1.5}));
    EXPECT_FALSE(PhotoEditorPage::choiceOf(std::nullopt));

    // The way back: with a box the chosen colour becomes the background and the ink is black on
    // this light yellow; without one it colours the text itself.
    const TextLayer onYellow = PhotoEditorPage::layerOf(TextChoice{"Yo", QColor(0xFD, 0xD8, 0x35), true, 2});
    EXPECT_EQ(onYellow.colour, QColor(Qt::black)) << "the ink on a light box";
    EXPECT_EQ(onYellow.background, QColor(0xFD, 0xD8, 0x35));
    EXPECT_TRUE(onYellow.boxed());
    EXPECT_EQ(onYellow.fontScale, 2);
    const TextLayer bare = PhotoEditorPage::layerOf(TextChoice{"Yo", QColor(0xFD, 0xD8, 0x35), false, 1});
    EXPECT_EQ(bare.colour, QColor(0xFD, 0xD8, 0x35));
    EXPECT_FALSE(bare.boxed());
}

TEST(PhotoEditorPage, KeysAnswerUndoRedoCancelAndDone) {
    EditorSetup setup;
    ASSERT_TRUE(setup.openAndWait(plainPhoto()));
    PhotoEditorView* editor = setup.editor();
    ASSERT_TRUE(setup.press("Paint"));
    setup.drag(line(QPointF(50, 100), QPointF(350, 100)));
    ASSERT_EQ(editor->document().layers.size(), 1u);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(editor->document().layers.empty());
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->document().layers.size(), 1u);
    // Undone again so that Ctrl+Y has something to redo; without this the next check would pass
    // even if the key did nothing.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(editor->document().layers.size(), 1u);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(editor->screen(), PhotoEditorView::Screen::main);
    EXPECT_TRUE(editor->document().layers.empty()) << "Escape is the sub-editor's Cancel";
    ASSERT_TRUE(setup.press("Paint"));
    setup.drag(line(QPointF(50, 100), QPointF(350, 100)));
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(editor->screen(), PhotoEditorView::Screen::main);
    EXPECT_EQ(editor->document().layers.size(), 1u) << "Enter is its Done";
    // The photo as opened plus one step: the visit left with Escape added none.
    EXPECT_EQ(editor->history().size(), 2);
}

// Touch as a phone or a touch screen gives it: one finger draws, two fingers pinch the view in
// move and zoom (the point between them stays put), a second finger that lands on a line being
// drawn takes that line back, and a touchpad's pinch zooms as well.
TEST(PhotoEditorPage, OneFingerDrawsAndTwoFingersOrATouchpadPinchZoomAroundTheirMiddle) {
    EditorSetup setup;
    ASSERT_TRUE(setup.openAndWait(plainPhoto()));
    PhotoEditorView* editor = setup.editor();
    PhotoCanvas* canvas = editor->canvas();
    QPointingDevice* screen = QTest::createTouchDevice();
    auto at = [&](QPointF photo) { return canvas->photoToWidget().map(photo).toPoint(); };

    ASSERT_TRUE(setup.press("Paint"));
    // Each QTest::touchEvent statement sends one event when its temporary ends, so fingers chained
    // in one statement arrive together.
    QTest::touchEvent(canvas, screen).press(0, at(QPointF(50, 150)));
    for (int x = 100; x <= 350; x += 50) QTest::touchEvent(canvas, screen).move(0, at(QPointF(x, 150)));
    QTest::touchEvent(canvas, screen).release(0, at(QPointF(350, 150)));
    ASSERT_EQ(editor->document().layers.size(), 1u) << "one finger draws";
    const auto* stroke = std::get_if<PaintedStroke>(&editor->document().layers.front()->content);
    ASSERT_TRUE(stroke);
    EXPECT_NEAR(stroke->points.back()->x(), 350, 2);

    QTest::touchEvent(canvas, screen).press(0, at(QPointF(100, 220)));
    QTest::touchEvent(canvas, screen).move(0, at(QPointF(150, 220)));
    // stationary(0) reports the first finger as still down. The line it began has already moved,
    // so this covers taking back a stroke under way.
    QTest::touchEvent(canvas, screen).stationary(0).press(1, at(QPointF(300, 220)));
    QTest::touchEvent(canvas, screen).release(0, at(QPointF(150, 220))).release(1, at(QPointF(300, 220)));
    EXPECT_EQ(editor->document().layers.size(), 1u) << "the second finger took the line back";
    EXPECT_EQ(canvas->zoom(), 1) << "pen mode does not zoom";

    ASSERT_TRUE(setup.press("Move and zoom"));
    const QPointF middle(200, 150);
    const QPoint widgetMiddle = at(middle);
    // The fingers start 80 widget pixels apart round the middle and end 160 apart, which is the
    // factor 2 checked below.
    QTest::touchEvent(canvas, screen).press(0, widgetMiddle - QPoint(40, 0)).press(1, widgetMiddle + QPoint(40, 0));
    for (int spread = 50; spread <= 80; spread += 10)
        QTest::touchEvent(canvas, screen).move(0, widgetMiddle - QPoint(spread, 0)).move(1, widgetMiddle + QPoint(spread, 0));
    QTest::touchEvent(canvas, screen).release(0, widgetMiddle - QPoint(80, 0)).release(1, widgetMiddle + QPoint(80, 0));
    EXPECT_NEAR(canvas->zoom(), 2, 0.05) << "the fingers spread to twice their distance";
    EXPECT_NEAR(QLineF(canvas->photoToWidget().map(middle), widgetMiddle).length(), 0, 1.5) << "the middle stays put";
    EXPECT_EQ(editor->document().layers.size(), 1u) << "a pinch draws nothing";

    const double before = canvas->zoom();
    // The gesture's value of 0.5 is the change in size, so the factor is 1 + 0.5 and a zoom of 2
    // becomes 3.
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(widgetMiddle),
                              QPointF(widgetMiddle), canvas->mapToGlobal(QPointF(widgetMiddle)), 0.5, QPointF(), 0);
    QApplication::sendEvent(canvas, &pinch);
    EXPECT_NEAR(canvas->zoom(), before * 1.5, 0.05) << "a touchpad's pinch";
}
