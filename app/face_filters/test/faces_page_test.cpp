// The faces page, the filter tray and the make-up sheet offscreen, pressed as a member presses
// them: on this platform's empty face finder, and on pictures whose faces are built by hand.
#include "face_filters/src/face_shape.h"
#include "face_filters/src/ui/face_filter_tray.h"
#include "face_filters/src/ui/faces_page.h"
#include "face_filters/src/ui/makeup_sheet.h"
#include "photo_editor/src/photo_editor_faces.h"
#include "screen_probe.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;
using std::chrono::seconds;
using F = FaceFilter;

namespace {

QImage grey(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(200, 200, 200));
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture of the given number of faces side by side.
FacePicture pictureOf(int faces, const QByteArray& bytes) {
    // At least one face wide, so that a picture without faces still has pixels.
    const QImage image = grey(QSize(120 * std::max(faces, 1), 160));
    QList<FaceShape> shapes;
    // Each face sits in its own 120-pixel column: the second has its eyes at x = 165 and 195 and
    // its anchor at 180.
    for (int i = 0; i < faces; ++i) shapes.append(FaceShape::fromKeys({60.0 + 120 * i, 120}, {45.0 + 120 * i, 70}, {75.0 + 120 * i, 70}));
    return FacePicture(image, shapes, bytes);
}

// Hosts a navigator on which the faces page can be opened, pressed and awaited. Members are built
// in declaration order and destroyed in reverse, so the clock, the animation switch and the route
// scope are in place before the navigator and outlast it, and the probe comes after the navigator
// it points to.
struct FacesSetup {
    VirtualTime time;
    AnimationsOff still;
    RouteRegistry::Scope routes;
    Navigator navigator;
    ScreenProbe probe{&navigator};
    QByteArray photo = png(grey(QSize(120, 160)));
    // The outer optional stays empty until the page has gone; the inner one is empty when it went
    // without a result, as after a plain pop.
    std::optional<std::optional<FacesResult>> answer;

    FacesSetup() {
        registerFacesPages();
        navigator.resize(420, 760);
        navigator.show();
        // An empty page at the bottom, so the faces page has something to return to and a depth of
        // 1 means it is gone.
        navigator.push(PageRoute::of([] { return new QWidget; }));
    }
    // Pushes the page through editFaces, or straight onto the navigator with a face finder of its own.
    void open(FaceLook look, FacesPage::Opener finder = {}) {
        // The coroutine lambda captures nothing and gets everything as parameters. Parameters are
        // moved into the coroutine frame, while captures would die with the temporary lambda as
        // soon as this statement ends. The setup itself is passed as a pointer, so it has to
        // outlive the task.
        startTask(QStringLiteral("test"), [](FacesSetup* setup, FaceLook l, FacesPage::Opener f) -> QCoro::Task<> {
            if (!f) {
                auto editing = editFaces(&setup->navigator, setup->photo, l);
                setup->answer = co_await editing;
                co_return;
            }
            // A copy for the route's builder to capture by value, so the builder does not depend
            // on this object when it runs.
            QByteArray bytes = setup->photo;
            auto pushing = setup->navigator.push<FacesResult>(PageRoute::of([bytes, l, f] { return new FacesPage(bytes, l, f); }));
            setup->answer = co_await pushing;
        }(this, std::move(look), std::move(finder)));
        // Moves no time forward, so a finder that waits on a delay is still pending when open
        // returns.
        time.advance(milliseconds(0));
    }
    // Null when no faces page is on the navigator, so tests check it or wait for it first.
    FacesPage* page() const { return navigator.findChild<FacesPage*>(); }
    // Finds a button by its accessible name and skips hidden ones, since pages further down the
    // stack stay children of the navigator too. Returns null when there is none.
    QAbstractButton* button(const QString& name) const {
        for (QAbstractButton* b : navigator.findChildren<QAbstractButton*>()) {
            if (b->accessibleName() == name && b->isVisibleTo(&navigator)) return b;
        }
        return nullptr;
    }
    // Allows up to 30 seconds, because an answer may have to wait for a JPEG to be encoded.
    // Returns false on running out, so callers can assert on it.
    bool waitForAnswer() { return probe.waitFor([&] { return answer.has_value(); }, seconds(30)); }
    // Waits for the button to appear before clicking, and reports false if it never does or the
    // click fails.
    bool pressDone() {
        if (!probe.waitFor([&] { return probe.find(QStringLiteral("Done"), QAccessible::Button) != nullptr; })) return false;
        return probe.click(QStringLiteral("Done"), QAccessible::Button);
    }
};

// While looking, the flag alone decides the text. Afterwards no picture at all and a picture with
// zero faces read the same, and only a count of 1 takes the singular.
TEST(FacesStatus, Words) {
    EXPECT_EQ(facesStatus(true, std::nullopt), "Looking for faces…");
    EXPECT_EQ(facesStatus(false, std::nullopt), "No face found in this photo");
    EXPECT_EQ(facesStatus(false, 0), "No face found in this photo");
    EXPECT_EQ(facesStatus(false, 1), "1 face found · the same filters as the camera");
    EXPECT_EQ(facesStatus(false, 12), "12 faces found · the same filters as the camera");
}

TEST(FacesPage, WithoutAFaceFinderDoneHandsThePhotoBackWithTheLookCleared) {
    FacesSetup setup;
    // The lip colour and strength differ from the defaults so that the last check can tell a
    // cleared look from a fresh one.
    const FaceLook look = FaceLook().toggled(F::beard).withLipColour(QColor::fromRgba(0xFF6A1B9A)).withStrength(0.3);
    setup.open(look);
    ASSERT_TRUE(setup.probe.waitFor([&] { return setup.probe.shows("No face found in this photo"); }));
    QAbstractButton* googly = setup.button("Googly");
    ASSERT_TRUE(googly);
    EXPECT_FALSE(googly->isEnabled());
    // QAbstractButton::click does nothing on a disabled button, so the look must stay as it was.
    googly->click();
    EXPECT_FALSE(setup.page()->look().has(F::googly));
    ASSERT_TRUE(setup.pressDone());
    ASSERT_TRUE(setup.waitForAnswer());
    ASSERT_TRUE(*setup.answer);
    // The very bytes that came in: nothing is drawn, so the photo is not encoded again.
    EXPECT_EQ((*setup.answer)->bytes, setup.photo);
    EXPECT_TRUE((*setup.answer)->look.isNone());
    // Clearing drops the beard but keeps the colour and the strength of 0.3; a default look would
    // not be equal.
    EXPECT_EQ((*setup.answer)->look, look.cleared());
}

TEST(FacesPage, LooksThenCountsTheFacesAndDrawsTheLookIn) {
    FacesSetup setup;
    // The delay holds the page in its searching state until the test moves the virtual clock. The
    // two faces come from the fixture, not from the photo's content.
    setup.open(FaceLook(), [](QByteArray bytes) -> QCoro::Task<std::optional<FacePicture>> {
        co_await delay(milliseconds(500));
        co_return pictureOf(2, bytes);
    });
    EXPECT_TRUE(setup.probe.shows("Looking for faces…"));
    setup.time.advance(milliseconds(500));
    ASSERT_TRUE(setup.probe.waitFor([&] { return setup.probe.shows("2 faces found · the same filters as the camera"); }));
    QAbstractButton* glasses = setup.button("Glasses");
    ASSERT_TRUE(glasses && glasses->isEnabled());
    glasses->click();
    EXPECT_TRUE(setup.page()->look().has(F::glasses));
    EXPECT_TRUE(glasses->isChecked());
    // Twice quickly: one encoding, one answer.
    ASSERT_TRUE(setup.pressDone());
    // The second press lands only while the first one's encoding still runs.
    if (setup.probe.find(QStringLiteral("Done"), QAccessible::Button)) setup.probe.click(QStringLiteral("Done"), QAccessible::Button);
    ASSERT_TRUE(setup.waitForAnswer());
    ASSERT_TRUE(*setup.answer);
    const QImage back = QImage::fromData((*setup.answer)->bytes);
    // The photo handed in is 120 by 160, while the picture of two faces is 240 by 160. This size
    // therefore shows that the answer was encoded from the finder's picture.
    EXPECT_EQ(back.size(), QSize(240, 160));
    EXPECT_NE((*setup.answer)->bytes, setup.photo);
    // Unlike in the case without faces, the look comes back with its filter still on.
    EXPECT_EQ((*setup.answer)->look, FaceLook().toggled(F::glasses));
}

// A face was found, yet with no filter chosen there is nothing to draw, so Done must return the
// original bytes instead of a lossy new encoding.
TEST(FacesPage, OneFaceWithoutALookKeepsTheBytes) {
    FacesSetup setup;
    setup.open(FaceLook(), [](QByteArray bytes) -> QCoro::Task<std::optional<FacePicture>> { co_return pictureOf(1, bytes); });
    ASSERT_TRUE(setup.probe.waitFor([&] { return setup.probe.shows("1 face found · the same filters as the camera"); }));
    ASSERT_TRUE(setup.pressDone());
    ASSERT_TRUE(setup.waitForAnswer());
    ASSERT_TRUE(*setup.answer);
    EXPECT_EQ((*setup.answer)->bytes, setup.photo);
}

// The page is popped while its finder is still waiting, so the finder's task finishes after its
// page has gone.
TEST(FacesPage, APictureArrivingAfterThePageWentChangesNothing) {
    FacesSetup setup;
    setup.open(FaceLook(), [](QByteArray bytes) -> QCoro::Task<std::optional<FacePicture>> {
        co_await delay(seconds(1));
        co_return pictureOf(1, bytes);
    });
    ASSERT_TRUE(setup.page());
    setup.navigator.pop();
    setup.time.advance(milliseconds(0));
    ASSERT_TRUE(setup.waitForAnswer());
    // The outer optional is filled, the inner one is not: leaving the page counts as an answer
    // without a result.
    EXPECT_FALSE(*setup.answer);
    // Two seconds take the clock past the finder's delay of one second, so the picture really
    // arrives late. The depth of 1 then shows that the late arrival popped nothing more from the
    // stack.
    setup.time.advance(seconds(2));
    EXPECT_EQ(setup.navigator.depth(), 1);
}

TEST(FacesPage, PhotoEditorHookReadsAndWritesTheLookAsJson) {
    FacesSetup setup;
    // The hooks are static and shared by every test in the process, so what gets attached here
    // must not remain after this test.
    ScopedRestore restore(PhotoEditorFaces::hooks, [](PhotoEditorFaces::Hooks& hooks) { hooks = {}; });
    // The given predicate decides only whether the entry is shown; the editing hook below works
    // although it answers false.
    attachFacesToPhotoEditor([] { return false; });
    EXPECT_FALSE(PhotoEditorFaces::shown());
    std::optional<std::optional<PhotoEditorFaces::Answer>> answered;
    startTask(QStringLiteral("test"), [](FacesSetup* s, auto* out) -> QCoro::Task<> {
        // The braces build {"filters":["crown"],"strength":0.2}: a list made up of key and value
        // pairs becomes an object, and a list of a single string becomes an array. The lip key is
        // left out, so that colour keeps its default.
        auto asking = PhotoEditorFaces::hooks.editFaces(&s->navigator, s->photo, Json{{"filters", {"crown"}}, {"strength", 0.2}});
        *out = co_await asking;
    }(&setup, &answered));
    setup.time.advance(milliseconds(0));
    ASSERT_TRUE(setup.probe.waitFor([&] { return setup.page() != nullptr; }));
    EXPECT_TRUE(setup.page()->look().has(F::crown));
    ASSERT_TRUE(setup.pressDone());
    ASSERT_TRUE(setup.probe.waitFor([&] { return answered.has_value(); }));
    ASSERT_TRUE(*answered);
    // No face finder is attached to this route, so the photo comes back unchanged.
    EXPECT_EQ((*answered)->bytes, setup.photo);
    EXPECT_FALSE((*answered)->look);  // cleared: no look to carry
}

// The tray on its own, reporting into a list.
struct TraySetup {
    // The host is the tray's parent and deletes it, so the tray is kept as a plain pointer.
    QWidget host;
    std::vector<FaceLook> reported;
    FaceFilterTray* tray;

    // The callback feeds each reported look back into the tray, the way an owning page would. It
    // captures this, so the setup must not be copied or moved after construction. It reads the
    // tray member only when called, by which time the assignment has taken place.
    explicit TraySetup(FaceLook look) {
        tray = new FaceFilterTray(std::move(look), [this](const FaceLook& changed) {
            reported.push_back(changed);
            tray->setLook(changed);
        }, &host);
        host.resize(420, FaceFilterTray::height);
        host.show();
    }
    // Unlike the lookup in FacesSetup this one also returns hidden buttons, which the checks on
    // Adjust rely on.
    QAbstractButton* button(const QString& name) const {
        for (QAbstractButton* b : tray->buttons()) {
            if (b->accessibleName() == name) return b;
        }
        return nullptr;
    }
};

TEST(FaceFilterTray, NoneAndAdjustFollowTheLook) {
    TraySetup setup{FaceLook()};
    // None, Adjust and the 20 filters of the catalogue: 3 + 4 + 6 + 7.
    ASSERT_EQ(setup.tray->buttons().size(), 22u);
    EXPECT_TRUE(setup.button("None")->isChecked());
    EXPECT_FALSE(setup.button("Adjust")->isVisible());
    // Blush is make-up, and Adjust is offered only while the look has some; the second click takes
    // it off again.
    setup.button("Blush")->click();
    EXPECT_TRUE(setup.button("Adjust")->isVisible());
    EXPECT_FALSE(setup.button("None")->isChecked());
    setup.button("Blush")->click();
    EXPECT_FALSE(setup.button("Adjust")->isVisible());
    ASSERT_EQ(setup.reported.size(), 2u);
    EXPECT_TRUE(setup.reported.back().isNone());
}

TEST(FaceFilterTray, CatReplacesThePartyHatAndSpaceToggles) {
    TraySetup setup{FaceLook().toggled(F::partyHat)};
    // Cat is not a hat by group but uses the same slot as one, so one click yields a single report
    // in which the party hat is already gone.
    setup.button("Cat")->click();
    ASSERT_EQ(setup.reported.size(), 1u);
    EXPECT_EQ(setup.reported[0].filters(), QList<F>({F::cat}));
    QAbstractButton* toque = setup.button("Toque");
    toque->setFocus();
    // Goes through the button's key handling instead of click(), so it also covers use from the
    // keyboard.
    QTest::keyClick(toque, Qt::Key_Space);
    EXPECT_EQ(setup.reported.back().filters(), QList<F>({F::toque}));
    EXPECT_TRUE(toque->isChecked());
    setup.button("None")->click();
    EXPECT_TRUE(setup.reported.back().isNone());
}

TEST(FaceFilterTray, AChosenCircleGrowsOverItsTime) {
    // With the clock under the test's control, the growth can be checked at exact moments instead
    // of by sleeping.
    VirtualTime time;
    Animations::setEnabled(true);
    TraySetup setup{FaceLook()};
    QAbstractButton* googly = setup.button("Googly");
    // Where the edge of the 64-pixel circle runs, outside the 52-pixel one.
    const auto edge = [&] { return googly->grab().toImage().pixelColor(1 + (76 - 64) / 2, 32); };
    // The colour next to the small circle, at x = 1 + 6 = 7, serves as the reference for both
    // later checks.
    const QColor outside = edge();
    googly->click();
    // After 16 ms the circle has not yet reached the sampled pixel; 200 ms later it has. A jump
    // straight to the final size would fail the first of these checks.
    time.advance(milliseconds(16));
    EXPECT_EQ(edge(), outside);
    time.advance(milliseconds(200));
    EXPECT_NE(edge(), outside);
    // The switch is global, so it is turned off again for the tests that follow.
    Animations::setEnabled(false);
}

TEST(FaceFilterTray, TheWheelTurnsTheStripSideways) {
    TraySetup setup{FaceLook()};
    auto* scroll = setup.tray->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // A wheel reports 120 per notch, so -240 in the vertical angle is two notches down. The strip
    // has to turn this into a move to the right.
    QWheelEvent wheel(QPointF(20, 20), scroll->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent straight to the viewport and handled before the call returns, so the scroll bar can be
    // read on the next line.
    QCoreApplication::sendEvent(scroll->viewport(), &wheel);
    EXPECT_GT(scroll->horizontalScrollBar()->value(), 0);
}

TEST(FaceFilterTray, HeadwearThumbnailsUseTheSmallLowFace) {
    const QSize size(256, 256);
    const QRectF rect(0, 0, 256, 256);
    // The white of eye A, beside its iris: white on the thumbnail's own face only.
    const QPoint low = FaceShape::sample(rect).transform().map(QPointF(-0.36, 0)).toPoint();
    // The same spot on the larger face that sits higher. On the 256-pixel thumbnail the low one
    // falls at about (109, 143), and each thumbnail must be white at exactly one of the two.
    const QPoint high = FaceShape::sample(rect, 0.41, 0.29).transform().map(QPointF(-0.36, 0)).toPoint();
    const QColor white(Qt::white);
    // The cat counts as headwear here too, since it needs room above the head.
    for (F filter : {F::tiara, F::cat, F::toque}) {
        const QImage thumb = faceFilterThumbnail(filter, size);
        EXPECT_EQ(thumb.pixelColor(low), white) << jsonKey(filter).toStdString();
        EXPECT_NE(thumb.pixelColor(high), white) << jsonKey(filter).toStdString();
    }
    // Filters on the face itself use the larger face, where their details show better.
    for (F filter : {F::moustache, F::lipstick, F::beard}) {
        const QImage thumb = faceFilterThumbnail(filter, size);
        EXPECT_EQ(thumb.pixelColor(high), white) << jsonKey(filter).toStdString();
        EXPECT_NE(thumb.pixelColor(low), white) << jsonKey(filter).toStdString();
    }
}

// Here the reported looks are only recorded and never handed back. The checks on swatches and
// chips therefore show that the sheet keeps its own look up to date.
struct SheetSetup {
    QWidget host;
    std::vector<FaceLook> reported;
    MakeupSheet* sheet;

    explicit SheetSetup(FaceLook look) {
        sheet = new MakeupSheet(std::move(look), [this](const FaceLook& changed) { reported.push_back(changed); }, &host);
        host.resize(400, 500);
        sheet->resize(400, 500);
        host.show();
    }
    // All swatches share one accessible name and differ only in their description, the colour's
    // hex name without alpha: 0xFF6A1B9A is looked up as "#6a1b9a".
    QAbstractButton* swatch(quint32 colour) const {
        for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>()) {
            if (b->accessibleName() == "Lipstick colour" && b->accessibleDescription() == QColor::fromRgba(colour).name()) return b;
        }
        return nullptr;
    }
    Chip* chip(const QString& label) const {
        for (Chip* c : sheet->findChildren<Chip*>()) {
            if (c->label() == label) return c;
        }
        return nullptr;
    }
};

TEST(MakeupSheet, SwatchPutsLipstickOnAndKeepsIt) {
    SheetSetup setup{FaceLook().toggled(F::blush)};
    ASSERT_TRUE(setup.swatch(0xFF6A1B9A));
    // The current lip colour is marked even while lipstick is not worn.
    EXPECT_TRUE(setup.swatch(0xFFC2185B)->isChecked());
    setup.swatch(0xFF6A1B9A)->click();
    // Choosing a colour and putting lipstick on arrive as one report, not two.
    ASSERT_EQ(setup.reported.size(), 1u);
    EXPECT_TRUE(setup.reported[0].has(F::lipstick));
    EXPECT_TRUE(setup.reported[0].has(F::blush));
    EXPECT_EQ(setup.reported[0].lip().rgba(), 0xFF6A1B9Au);
    EXPECT_TRUE(setup.swatch(0xFF6A1B9A)->isChecked());
    EXPECT_FALSE(setup.swatch(0xFFC2185B)->isChecked());
    EXPECT_TRUE(setup.chip("Lipstick")->isSelected());
    // Lipstick is already on at this point; a second swatch must change the colour without
    // toggling the filter off.
    setup.swatch(0xFFE53935)->click();
    EXPECT_TRUE(setup.reported.back().has(F::lipstick));
    // Unselecting the chip takes lipstick off and keeps its colour for later.
    QTest::mouseClick(setup.chip("Lipstick"), Qt::LeftButton);
    EXPECT_FALSE(setup.reported.back().has(F::lipstick));
    // The colour outlives the filter, so putting lipstick on again would bring back the last
    // swatch.
    EXPECT_EQ(setup.reported.back().lip().rgba(), 0xFFE53935u);
    EXPECT_FALSE(setup.chip("Lipstick")->isSelected());
}

TEST(MakeupSheet, StrengthSliderAtItsLeftEnd) {
    SheetSetup setup{FaceLook().toggled(F::eyeliner)};
    QSlider* slider = setup.sheet->strength();
    // The slider works in percent, so the default strength of 0.6 stands at 60.
    EXPECT_EQ(slider->value(), 60);
    slider->setFocus();
    // Home takes a QSlider to its minimum, here 0.
    QTest::keyClick(slider, Qt::Key_Home);
    ASSERT_FALSE(setup.reported.empty());
    EXPECT_DOUBLE_EQ(setup.reported.back().strength(), 0.0);
    // A strength of zero makes the make-up invisible but does not remove it from the look.
    EXPECT_TRUE(setup.reported.back().has(F::eyeliner));
    EXPECT_EQ(slider->accessibleDescription(), "0 percent");
}

}  // namespace
