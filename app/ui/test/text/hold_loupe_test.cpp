// The hold magnifier: only a resting finger shows the lenses, where they stand near the edges,
// what the pill says over the focused field, and the menu that letting go there opens.
#include "toolkit/src/menu_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/text/velto_hold_loupe.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointingDevice>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// The static holds one touch device, created at the first call and shared by the tests after that.
QPointingDevice* touchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// Puts a loupe around a page with one line edit, inside a 500 by 800 window. The window size
// matters to the tests: 500 is also the width handed to the loupe, and 800 sets the scroll limit.
struct LoupeTest : ::testing::Test {
    VirtualTime time;
    Navigator nav;
    VeltoHoldLoupe* loupe = nullptr;
    QLineEdit* field = nullptr;
    LoupeTest() {
        Navigator::setRoot(&nav);
        nav.resize(500, 800);
        nav.show();
        nav.open(PageRoute::of([this] {
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            field = new QLineEdit("hold here", page);
            column->addWidget(field);
            column->addStretch();
            loupe = new VeltoHoldLoupe(page, 500);
            return loupe;
        }));
        // onField() reads the field's laid-out position, so the page has to be built and placed
        // before a test touches it.
        settleEventLoop();
        QApplication::setActiveWindow(&nav);
        QGuiApplication::clipboard()->clear();
    }
    // Given in the window's coordinates, because the touches are sent to the navigator and not to
    // the field.
    QPoint onField() const { return field->mapTo(&nav, field->rect().center()); }
    // The touch sequence is a temporary that sends its event when it is destroyed, so each call
    // delivers one event at once.
    void press(QPoint at, int id = 0) { QTest::touchEvent(&nav, touchScreen()).press(id, at, &nav); }
    void moveTo(QPoint at, int id = 0) { QTest::touchEvent(&nav, touchScreen()).move(id, at, &nav); }
    void lift(QPoint at, int id = 0) { QTest::touchEvent(&nav, touchScreen()).release(id, at, &nav); }
};

}  // namespace

// A lens is 230 wide and centred on the finger: 250 - 115 = 135. At the edges it is held between 0
// and 500 - 230 = 270; a 200 wide window gives (200 - 230) / 2 = -15. The upper lens starts 300
// above the finger and the lower one 70 below it.
TEST(HoldLoupePlacement, LensesStayInsideAndThePillMovesDownNearTheTop) {
    const auto middle = VeltoHoldLoupe::placeFor({250, 400}, 500);
    EXPECT_EQ(middle.left, 135);
    EXPECT_EQ(middle.upperTop, 100);
    EXPECT_EQ(middle.lowerTop, 470);
    EXPECT_EQ(middle.pillTop, 100 + 230 - 42);
    EXPECT_EQ(VeltoHoldLoupe::placeFor({5, 400}, 500).left, 0);
    EXPECT_EQ(VeltoHoldLoupe::placeFor({495, 400}, 500).left, 270);
    EXPECT_EQ(VeltoHoldLoupe::placeFor({100, 400}, 200).left, -15) << "a narrow window centres the lens";
    const auto nearTop = VeltoHoldLoupe::placeFor({250, 120}, 500);
    EXPECT_LT(nearTop.upperTop, 0);
    EXPECT_EQ(nearTop.pillTop, 190 + 230 - 42) << "the pill goes into the lower lens";
}

TEST_F(LoupeTest, OnlyAFingerRestingForTheHoldTimeShowsTheLenses) {
    press({250, 500});
    time.advance(499ms);
    lift({250, 500});
    // Waiting well past the hold time shows that the lift stopped the hold, not merely that it
    // came before the lenses.
    time.advance(1s);
    EXPECT_FALSE(loupe->lensPosition()) << "lifted too soon";

    QTest::mousePress(&nav, Qt::LeftButton, {}, {250, 500});
    time.advance(1s);
    EXPECT_FALSE(loupe->lensPosition()) << "a mouse press";
    QTest::mouseRelease(&nav, Qt::LeftButton, {}, {250, 500});

    press({250, 500});
    moveTo({260, 500});
    moveTo({279, 500});  // 19 px in one move
    time.advance(1s);
    EXPECT_FALSE(loupe->lensPosition()) << "a jump cancels";
    lift({279, 500});

    press({250, 500});
    press({100, 100}, 1);
    time.advance(500ms);
    ASSERT_TRUE(loupe->lensPosition());
    EXPECT_EQ(*loupe->lensPosition(), QPointF(250, 500)) << "the second finger is ignored";
    // About 71 px in one move, far more than the jump that cancelled above: once the lenses are
    // up, they follow the finger.
    moveTo({200, 450});
    EXPECT_EQ(*loupe->lensPosition(), QPointF(200, 450));
    EXPECT_FALSE(loupe->hint()) << "away from the focused field";
    lift({200, 450});
    time.advance(1s);
    EXPECT_FALSE(loupe->lensPosition());
    EXPECT_EQ(nav.depth(), 1) << "no menu away from the field";
}

TEST_F(LoupeTest, OverTheFocusedFieldThePillSaysWhatLettingGoOffersAndOpensTheMenu) {
    field->setFocus();
    QGuiApplication::clipboard()->setText("words");
    press(onField());
    field->setSelection(0, 4);  // the touch itself put the caret down
    time.advance(500ms);
    EXPECT_EQ(loupe->hint(), "Release to copy/paste");
    field->setReadOnly(true);
    // The hint is read again after a move, here of one pixel, so that the new read-only state can
    // show in it.
    moveTo(onField() + QPoint(1, 0));
    EXPECT_EQ(loupe->hint(), "Release to copy");
    field->setReadOnly(false);
    field->setCursorPosition(2);
    moveTo(onField());
    EXPECT_EQ(loupe->hint(), "Release to paste");
    lift(onField());
    // The menu opens 200 ms after the lift: still depth 1 at 199.
    time.advance(199ms);
    EXPECT_EQ(nav.depth(), 1);
    time.advance(1ms);
    settleEventLoop();
    EXPECT_TRUE(dynamic_cast<MenuRoute*>(nav.current()));
}

// The limit is 800 / 6, about 133 px, and the distance adds up over events: neither 100 nor 40
// passes it alone, 140 together does. The pixel delta is what counts, as the doubled angle delta
// would reach 200 on the first event.
TEST_F(LoupeTest, ScrollingMoreThanASixthOfTheWindowClosesTheLenses) {
    press({250, 500});
    time.advance(500ms);
    ASSERT_TRUE(loupe->lensPosition());
    auto wheel = [&](int dy) {
        QWheelEvent event(QPointF(10, 10), nav.mapToGlobal(QPointF(10, 10)), QPoint(0, dy), QPoint(0, dy * 2),
                          Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
        QApplication::sendEvent(field, &event);
    };
    wheel(100);
    EXPECT_TRUE(loupe->lensPosition());
    wheel(40);  // 140 > 800 / 6
    EXPECT_FALSE(loupe->lensPosition());
    lift({250, 500});
    time.advance(1s);
    EXPECT_EQ(nav.depth(), 1);
}
