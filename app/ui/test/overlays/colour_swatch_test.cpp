// The colour swatch moves between its looks over 150 ms on the clock and ends in the look it
// was given; with animations off it jumps there.
#include "toolkit/src/animations.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/overlays/velto_colour_sliders.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;

TEST(ColourSwatch, AnimatesSizeFillAndRingsToTheChosenLookOnTheClock) {
    VirtualTime time;
    // The setting is shared by the whole program, so its old value is kept here and put back at
    // the end of the test.
    const bool was = Animations::enabled();
    Animations::setEnabled(true);
    VeltoColourSwatch swatch({.label = "Red", .colour = QColor(Qt::red), .chosen = false, .size = 36});
    swatch.show();
    EXPECT_EQ(swatch.shownChosen(), 0);
    // The picture of the unchosen look is kept to compare with the one drawn after the move.
    const QImage before = swatch.grab().toImage();

    swatch.setChosen(true);
    EXPECT_EQ(swatch.accessibleDescription(), "chosen");
    EXPECT_EQ(swatch.accessibleName(), "Red");
    time.advance(milliseconds(64));
    EXPECT_GT(swatch.shownChosen(), 0);
    EXPECT_LT(swatch.shownChosen(), 1) << "part of the way after 64 ms";
    // 64 and 100 make 164 ms, past the 150 ms that the move takes, so the value must be exactly 1
    // and not just near it.
    time.advance(milliseconds(100));
    EXPECT_EQ(swatch.shownChosen(), 1);
    EXPECT_NE(swatch.grab().toImage(), before) << "the check mark and the ring are drawn";

    // Starts from a copy of the present look, so the swatch stays chosen while its size and colour
    // change together.
    VeltoColourSwatch::Look bigger = swatch.look();
    bigger.size = 56;
    bigger.colour = QColor(Qt::blue);
    swatch.setLook(bigger);
    time.advance(milliseconds(48));
    EXPECT_GT(swatch.shownSize(), 36);
    EXPECT_LT(swatch.shownSize(), 56);
    EXPECT_NE(swatch.shownFill(), QColor(Qt::blue));
    time.advance(milliseconds(150));
    EXPECT_EQ(swatch.shownSize(), 56);
    EXPECT_EQ(swatch.shownFill(), QColor(Qt::blue));

    swatch.setChosen(false);
    time.advance(milliseconds(200));
    EXPECT_EQ(swatch.shownChosen(), 0);
    EXPECT_EQ(swatch.accessibleDescription(), "");
    Animations::setEnabled(was);
}

TEST(ColourSwatch, WithAnimationsOffJumpsToItsLook) {
    // Holds animations off while it is in scope. The new look must be there at once, so this test
    // needs no virtual clock.
    AnimationsOff still;
    VeltoColourSwatch swatch({.label = "", .colour = std::nullopt, .chosen = false});
    swatch.setChosen(true);
    EXPECT_EQ(swatch.shownChosen(), 1);
}
