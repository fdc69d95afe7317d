// The hints tour: where callouts go for a table of rooms, the leftover box, and on a real page
// which tooltips count (twins, covered, clipped), their reading order, and opening and closing.
#include "screen_probe.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/dialog_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/overlays/hints_view.h"
#include "ui/src/overlays/velto_hints.h"
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// Every bubble is 100 by 30; a line of the box is 20 high.
const MeasureText fixedBubble = [](const QString&, std::optional<double>) { return QSizeF(100, 30); };
// Both measures ignore the text and the width offered, so nothing wraps and the positions below
// can be worked out by hand.
const MeasureText fixedLine = [](const QString&, std::optional<double>) { return QSizeF(50, 20); };

// Each target gets one hint in the same order, so placed[i] in the result belongs to targets[i].
HintsLayout layOut(std::vector<QRectF> targets, QSizeF room = {400, 600}) {
    std::vector<Hint> hints;
    for (size_t i = 0; i < targets.size(); ++i) hints.push_back({QString("hint %1").arg(i), targets[i]});
    return layoutHints(hints, {room, 0, 0}, fixedBubble, fixedLine);
}

// Rectangles that only touch at an edge share no area and do not count as overlapping.
bool overlaps(const QRectF& a, const QRectF& b) {
    const QRectF both = a.intersected(b);
    return both.isValid() && both.width() * both.height() > 0;
}

}  // namespace

// Bubbles keep 10 px from the control: above a control at 200, the top is 200 - 10 - 30 = 160. A
// control centred at x 10 would put the left edge at -40, so it is held at 8. In the last case a
// bubble below would end at 560 of 600 and is still refused, because space at the foot is kept
// free.
TEST(HintsLayout, ABubbleTakesTheNearestFreeSide) {
    struct Case {
        const char* what;
        QRectF target;
        HintSide side;
        QRectF bubble;
    } cases[] = {
        {"room above: centred over the control", {150, 200, 100, 40}, HintSide::above, {150, 160, 100, 30}},
        {"near the left edge the bubble is held inside", {0, 200, 20, 40}, HintSide::above, {8, 160, 100, 30}},
        {"no room above: below", {150, 10, 100, 40}, HintSide::below, {150, 60, 100, 30}},
        {"no room above or below: beside", {150, 10, 100, 510}, HintSide::left, {40, 250, 100, 30}},
    };
    for (const Case& c : cases) {
        const HintsLayout layout = layOut({c.target});
        ASSERT_TRUE(layout.placed[0].bubble) << c.what;
        EXPECT_EQ(layout.placed[0].side, c.side) << c.what;
        EXPECT_EQ(*layout.placed[0].bubble, c.bubble) << c.what;
    }
    // A target as large as the room leaves no side for a bubble, so the hint goes into the box.
    const HintsLayout full = layOut({{0, 0, 400, 600}});
    EXPECT_EQ(full.leftovers(), std::vector<int>{0}) << "no room anywhere";
    ASSERT_TRUE(full.leftoverBox);
}

TEST(HintsLayout, BubblesNeverOverlapAndNineLeftoversFillTheBox) {
    std::vector<QRectF> row;
    // Six bubbles of 100 px cannot stand side by side in a room of 400, so they have to spread out
    // around the row.
    for (int i = 0; i < 6; ++i) row.push_back({10.0 + i * 60, 300, 50, 30});
    const HintsLayout layout = layOut(row);
    for (size_t i = 0; i < layout.placed.size(); ++i) {
        ASSERT_TRUE(layout.placed[i].bubble) << i;
        for (size_t j = 0; j < layout.placed.size(); ++j) {
            // The inner loop includes the bubble's own target, so a bubble may not cover the
            // control it explains either.
            EXPECT_FALSE(overlaps(*layout.placed[i].bubble, layout.placed[j].target)) << i << " covers target " << j;
            if (i != j) {
                EXPECT_FALSE(overlaps(*layout.placed[i].bubble, *layout.placed[j].bubble)) << i << "," << j;
            }
        }
    }

    std::vector<QRectF> covered(9, QRectF(0, 0, 400, 600));
    const HintsLayout crowded = layOut(covered);
    EXPECT_EQ(crowded.leftovers().size(), 9u);
    ASSERT_TRUE(crowded.leftoverBox);
    // Nine rows of 20 and 16 of padding make 196. The box ends at 528, which puts its top at 332.
    EXPECT_EQ(crowded.leftoverBox->height(), 9 * 20 + 16) << "eight lines and one 'and 1 more'";
    EXPECT_EQ(crowded.leftoverBox->bottom(), 600 - 64 - 8);
}

TEST(HintsLayout, ABubbleUnderTheLeftoverBoxBecomesALeftover) {
    // The first hint has room only low on the screen, where the box for the second one goes.
    const HintsLayout layout = layOut({{150, 530, 100, 6}, {0, 0, 400, 600}});
    // Over the first control a bubble would lie from 490 to 520. A box with one line is 36 high
    // and ends at 528, so it starts at 492 and takes the same rows. The bubble gives way and its
    // hint joins the box.
    EXPECT_EQ(layout.leftovers(), (std::vector<int>{0, 1}));
}

namespace {

struct HintsPage : ::testing::Test {
    VirtualTime time;
    AnimationsOff still;
    Navigator nav;
    QWidget* page = nullptr;
    HintsPage() {
        Navigator::setRoot(&nav);
        nav.resize(500, 700);
        nav.show();
    }
    // The notice is reached through static calls and would otherwise still be there for the next
    // test.
    ~HintsPage() override { NotificationBar::hide("No hints on this screen."); }
    // The page must exist by now, as it becomes the parent. The explicit show is needed because Qt
    // leaves a child hidden when it is added to a parent that is already visible.
    QPushButton* button(const QString& text, QRect where, const QString& tip) {
        auto* b = new QPushButton(text, page);
        b->setGeometry(where);
        Tooltip::attach(b, tip);
        b->show();
        return b;
    }
    void open(const std::function<void()>& fill) {
        nav.open(PageRoute::of([&] {
            page = new QWidget;
            return page;
        }));
        // Runs after the page has been opened, since the builder sets the parent that the buttons
        // need. The loop then settles so that positions are final before hints are looked for.
        fill();
        settleEventLoop();
    }
    QStringList texts() {
        QStringList out;
        for (const Hint& h : VeltoHints::find(page)) out << h.text;
        return out;
    }
};

}  // namespace

TEST_F(HintsPage, TwinsAreOneHintAndTheOrderIsRowsThenLeftToRight) {
    open([&] {
        button("a", {300, 100, 40, 40}, "Send");
        button("b", {303, 100, 40, 40}, "Send");  // centres 3 px apart: a twin
        button("c", {305, 200, 40, 40}, "Send");
        button("d", {100, 207, 40, 40}, "Call");  // 7 px higher than c: the same row
        button("e", {100, 300, 40, 40}, "  ");
    });
    // The twins give one "Send". The tops of c and d, 200 and 207, are close enough to make one
    // row, so "Call" at x 100 comes before "Send" at x 305. The tip made of spaces gives no hint.
    EXPECT_EQ(texts(), (QStringList{"Send", "Call", "Send"}));
}

TEST_F(HintsPage, CoveredAndClippedControlsAreLeftOut) {
    open([&] {
        button("covered", {100, 300, 80, 80}, "Under the dialog");
        // From -39 with a height of 40, only the row at y 0 is on screen, too little to count.
        button("edge", {0, -39, 80, 40}, "One pixel left");
        button("part", {460, 600, 80, 40}, "Partly off screen");
    });
    EXPECT_EQ(texts(), (QStringList{"Under the dialog", "Partly off screen"}));
    const std::vector<Hint> hints = VeltoHints::find(page);
    // The button runs from 460 to 540 on a page 500 wide, so its rectangle is cut to the visible
    // 40 px.
    EXPECT_EQ(hints[1].rect, QRectF(460, 600, 40, 40));

    nav.open(DialogRoute::make([] { return new QLabel("A dialog over the page"); }));
    settleEventLoop();
    EXPECT_EQ(texts(), QStringList()) << "the dialog's barrier lies over the whole page";
}

TEST_F(HintsPage, ThePageWithoutHintsSaysSoAndATourClosesOnATapOrEscape) {
    open([] {});
    startOwnedTask(&nav, "hints", [this]() -> QCoro::Task<> { co_await VeltoHints::show(page); });
    // The event loop has not been settled here, so the notice must appear while the task is being
    // started.
    EXPECT_TRUE(NotificationBar::showing("No hints on this screen."));

    button("x", {200, 300, 60, 40}, "Start a call");
    button("y", {200, 400, 60, 40}, "Send a picture");
    bool closed = false;
    // The flag is set only after show has finished, so it tells whether the tour is still open.
    // The same lambda serves both tours below.
    auto tour = [&]() -> QCoro::Task<> {
        co_await VeltoHints::show(page);
        closed = true;
    };
    startOwnedTask(&nav, "hints", tour);
    settleEventLoop();
    auto* view = nav.findChild<HintsView*>();
    ASSERT_TRUE(view);
    ScreenProbe probe(&nav);
    EXPECT_NE(probe.find("Tap anywhere to close hints", QAccessible::Button), nullptr);
    QWidget* first = view->bubbleOf(0);
    ASSERT_TRUE(first);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(view->selected(), 0);
    EXPECT_FALSE(closed) << "a tap on a bubble only selects";
    // The corner is far from both controls and their bubbles, so this tap lands on the tour itself
    // and closes it.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
    settleEventLoop();
    EXPECT_TRUE(closed);

    closed = false;
    startOwnedTask(&nav, "hints", tour);
    settleEventLoop();
    QTest::keyClick(nav.findChild<HintsView*>(), Qt::Key_Escape);
    settleEventLoop();
    EXPECT_TRUE(closed);
}

TEST_F(HintsPage, AControlCountsWhenSixOfItsNineSamplePointsReachIt) {
    QPushButton* control = nullptr;
    QLabel* cover = nullptr;
    open([&] {
        control = button("c", {100, 100, 90, 90}, "Half hidden");
        // Made after the button, the label lies over it, as Qt stacks later siblings higher.
        cover = new QLabel("cover", page);
        cover->setAutoFillBackground(true);
        cover->show();
    });
    const QRectF rect(100, 100, 90, 90);
    // The points form three columns of three. Covering x 160 to 190 takes the right column and
    // leaves six, just enough. Covering from 130 takes two columns and leaves three.
    cover->setGeometry(160, 100, 30, 90);  // only the right column of points
    EXPECT_TRUE(VeltoHints::isOnTop(control, rect));
    cover->setGeometry(130, 100, 60, 90);  // the middle and right columns
    EXPECT_FALSE(VeltoHints::isOnTop(control, rect));
}
