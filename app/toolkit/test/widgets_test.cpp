/*
 * Drives the toolkit's small widgets through mouse, key and hover events, direct calls and the
 * accessibility interface, then checks the state they report together with the text or geometry
 * they show. Tests of motion or waiting create a VirtualTime before the widget and advance it by
 * hand, so the middle of an animation can be checked exactly. The accessibility tests that perform
 * an action let the event loop run instead, because the action takes effect only after the call
 * has returned. Signal spies and counters tell a user's tap from a change made by code.
 */
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/ui/badge.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/fit_text.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/ui/segmented_buttons.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/clock.h"
#include <QAccessible>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>
#include <gtest/gtest.h>

using namespace velto;
using namespace std::chrono_literals;

TEST(ToggleSwitch, ATapFlipsItAndTheKnobMovesOverTime) {
    VirtualTime time;
    ToggleSwitch toggle;
    toggle.show();
    QSignalSpy spy(&toggle, &ToggleSwitch::toggled);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isOn());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    // No virtual time has passed since the click, so the state is already on while the knob is
    // still on its way.
    EXPECT_LT(toggle.knobPosition(), 1.0) << "still sliding";
    time.advance(400ms);
    EXPECT_EQ(toggle.knobPosition(), 1.0);
    {
        // While this object lives, a change lands at once, so the position is checked without
        // advancing the time. The block's end puts an end to it.
        AnimationsOff still;
        toggle.setOn(false);
        EXPECT_EQ(toggle.knobPosition(), 0.0) << "jumps with animations off";
    }
    EXPECT_EQ(spy.count(), 1) << "setOn from the page does not tell toggled";
    // The switch is off at this point, so a click that wrongly got through would show as on.
    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle.isOn());
}

TEST(ToggleSwitch, AScreenReaderReadsItsStateAndFlipsIt) {
    ToggleSwitch toggle;
    toggle.setAccessibleName("Share my location");
    toggle.show();
    QSignalSpy spy(&toggle, &ToggleSwitch::toggled);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&toggle);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::CheckBox);
    EXPECT_EQ(read->text(QAccessible::Name), "Share my location");
    EXPECT_TRUE(read->state().checkable);
    EXPECT_FALSE(read->state().checked);
    QAccessibleActionInterface* actions = read->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    // The call only asks for the flip; the wait below runs the event loop until the signal comes.
    // The state is read after that, through the same interface, which reports the switch as it is
    // now and not as it was when queried.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 1000));
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(read->state().checked);
    toggle.setOn(false);
    EXPECT_FALSE(read->state().checked) << "a page's own change is read too";
    toggle.setEnabled(false);
    EXPECT_TRUE(actions->actionNames().isEmpty());
}

TEST(ChipsAndSegments, TapsSelect) {
    // The second argument makes a chip one that can be selected. Without it a tap is reported
    // through tapped and leaves the chip unselected.
    Chip filter("Unread", true), action("Share");
    QSignalSpy selected(&filter, &Chip::selectedChanged), tapped(&action, &Chip::tapped);
    filter.show();
    action.show();
    // Measured before the tap, since selecting the chip widens its size hint.
    const int plainWidth = filter.sizeHint().width();
    QTest::mouseClick(&filter, Qt::LeftButton);
    EXPECT_TRUE(filter.isSelected());
    EXPECT_GT(filter.sizeHint().width(), plainWidth) << "room for the check";
    QTest::mouseClick(&action, Qt::LeftButton);
    EXPECT_FALSE(action.isSelected());
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(tapped.count(), 1);
    // From the keyboard: Space and Enter tap, a disabled chip stays as it is.
    QTest::keyClick(&filter, Qt::Key_Space);
    EXPECT_FALSE(filter.isSelected());
    QTest::keyClick(&action, Qt::Key_Return);
    EXPECT_EQ(tapped.count(), 2);
    action.setEnabled(false);
    QTest::keyClick(&action, Qt::Key_Return);
    EXPECT_EQ(tapped.count(), 2);
    EXPECT_EQ(filter.focusPolicy(), Qt::StrongFocus);

    SegmentedButtons segments({"Day", "Week", "Month"}, 0);
    segments.show();
    QSignalSpy moved(&segments, &SegmentedButtons::selectedChanged);
    QTest::mouseClick(segments.segment(2), Qt::LeftButton);
    // The second click lands on the segment already chosen, so the spy below must still hold one
    // signal.
    QTest::mouseClick(segments.segment(2), Qt::LeftButton);
    EXPECT_EQ(segments.selected(), 2);
    EXPECT_EQ(moved.count(), 1) << "tapping the chosen segment again is no change";
    // Only the end is compared, because the chosen segment's text has the check mark in front of
    // its label. Once the mark is turned off the text is the bare label.
    EXPECT_TRUE(segments.segment(2)->text().endsWith("Month"));
    EXPECT_EQ(segments.segment(0)->text(), "Day");
    segments.setShowsCheck(false);
    EXPECT_EQ(segments.segment(2)->text(), "Month") << "a choice may go without the check mark";
}

TEST(Badge, CountsAndDot) {
    EXPECT_EQ(Badge::countText(7), "7");
    EXPECT_EQ(Badge::countText(100), "99+");
    Badge dot(new QLabel("icon")), count(new QLabel("icon"), QString("12"));
    dot.show();
    count.show();
    EXPECT_LT(dot.badgeRect().width(), count.badgeRect().width());
    // A count's badge is at least as wide as it is high, so a short number does not make it a
    // narrow upright shape.
    EXPECT_GE(count.badgeRect().width(), count.badgeRect().height());
}

TEST(LinearProgress, ShareAndIndeterminate) {
    VirtualTime time;
    LinearProgress bar(0.25);
    bar.resize(200, 4);
    bar.show();
    // A quarter of the 200 pixel width. The value 3.0 below is held to 1, which gives the full 200
    // and not 600.
    EXPECT_DOUBLE_EQ(bar.barRect().width(), 50);
    bar.setValue(3.0);
    EXPECT_DOUBLE_EQ(bar.barRect().width(), 200) << "held to the whole";
    bar.setValue(std::nullopt);
    EXPECT_TRUE(bar.isIndeterminate());
    // Kept from before the time moves, because a bar without a value has no fixed place to compare
    // with, only a changed one.
    const QRectF first = bar.barRect();
    time.advance(500ms);
    EXPECT_NE(bar.barRect().left(), first.left()) << "the indeterminate bar runs";
}

TEST(ListRow, ShowsItsPartsAndTapsRun) {
    int taps = 0;
    auto* trailing = new QLabel(">");
    ListRow row({.leading = new QLabel("L"), .title = "Message sound", .subtitle = "Chime", .trailing = trailing,
                 .onTap = [&] { ++taps; }});
    row.resize(300, 60);
    row.show();
    EXPECT_EQ(row.title(), "Message sound");
    EXPECT_EQ(row.subtitle(), "Chime");
    EXPECT_GT(trailing->x(), row.titleLabel()->x());
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(150, 30));
    EXPECT_EQ(taps, 1);

    // The keyboard reaches a row that takes taps, and Enter or Space taps it.
    EXPECT_EQ(row.focusPolicy(), Qt::StrongFocus);
    QTest::keyClick(&row, Qt::Key_Return);
    QTest::keyClick(&row, Qt::Key_Space);
    QTest::keyClick(&row, Qt::Key_A);
    // One click, Return and Space make three; the A key adds nothing.
    EXPECT_EQ(taps, 3);
    // A row without a tap action stays out of the keyboard's focus order.
    ListRow still({.title = "Version"});
    EXPECT_EQ(still.focusPolicy(), Qt::NoFocus);
}

TEST(ListRow, ARowThatTakesTapsIsAButtonAScreenReaderCanPress) {
    int taps = 0;
    ListRow tappable({.title = "Notes", .subtitle = "Shopping", .onTap = [&] { ++taps; }});
    ListRow plain({.title = "Version", .subtitle = "1.0"});
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&tappable);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::Button);
    EXPECT_EQ(row->text(QAccessible::Name), "Notes");
    ASSERT_NE(row->actionInterface(), nullptr);
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A tap may run code that changes or closes the page, so it is not run inside the screen
    // reader's call. The count is still 0 here and reaches 1 once the event loop runs.
    EXPECT_EQ(taps, 0) << "the tap comes after the call is answered";
    EXPECT_TRUE(QTest::qWaitFor([&] { return taps == 1; }, 1000));
    tappable.setEnabled(false);
    EXPECT_TRUE(row->actionInterface()->actionNames().isEmpty());

    QAccessibleInterface* holder = QAccessible::queryAccessibleInterface(&plain);
    EXPECT_EQ(holder->role(), QAccessible::Client);
    EXPECT_TRUE(holder->actionInterface()->actionNames().isEmpty());
    // The role was Client just before. The same interface answers Button afterwards, so it must
    // look at the row's action when asked and not keep what it found at first.
    plain.setOnTap([&] { ++taps; });
    EXPECT_EQ(holder->role(), QAccessible::Button) << "a row given its action later is pressable too";
}

TEST(ListRow, ALongTitleIsCutToTheRowAndKeepsItsWholeText) {
    const QString address = "https://example.com/" + QString("long-path/").repeated(20);
    ListRow row({.title = address, .trailing = new QLabel(">")});
    // If the minimum followed the title's 220 characters, a layout could not make the row as
    // narrow as the 200 pixels set below.
    EXPECT_LT(row.minimumSizeHint().width(), 200) << "the title does not hold the row wide";
    row.resize(200, 60);
    row.show();
    EXPECT_LE(row.titleLabel()->geometry().right(), 200);
    // Only the drawing is cut: the row still gives the whole title to code and to a screen reader.
    EXPECT_EQ(row.title(), address);
    EXPECT_EQ(row.accessibleName(), address);
}

TEST(ElidedText, CutsAfterItsLines) {
    const QString text = QString("word ").repeated(60).trimmed();
    ElidedText two(text, 2);
    two.resize(150, 100);
    EXPECT_EQ(two.shownLines().size(), 2);
    // The last line kept ends in an ellipsis, which is how a reader sees that text is left out.
    EXPECT_TRUE(two.shownLines().last().endsWith(QChar(0x2026)));
    EXPECT_TRUE(two.isElided());
    // The height is that of the lines shown, not of the whole text, so a layout gives the widget
    // two lines however long the text is.
    EXPECT_EQ(two.heightForWidth(150), 2 * two.fontMetrics().lineSpacing());
    ElidedText shortOne("Hello", 2);
    shortOne.resize(150, 100);
    EXPECT_EQ(shortOne.shownLines(), QStringList{"Hello"});
    EXPECT_FALSE(shortOne.isElided());
    // Line breaks in the text start new lines even where the width would hold more: at 300 pixels
    // "one" still stands alone.
    ElidedText lines("one\ntwo\nthree", 2);
    lines.resize(300, 100);
    EXPECT_EQ(lines.shownLines().first(), "one");
}

// The lines kept from one layout to the next follow the text, the font and the width.
TEST(ElidedText, ItsLinesFollowANewTextFontAndWidth) {
    const QString text = QString("word ").repeated(60).trimmed();
    ElidedText shown(text, 2);
    shown.resize(150, 100);
    ASSERT_TRUE(shown.isElided());
    const int lineHeight = shown.fontMetrics().lineSpacing();
    EXPECT_EQ(shown.heightForWidth(150), 2 * lineHeight);
    shown.setText("Hello");
    EXPECT_EQ(shown.shownLines(), QStringList{"Hello"});
    EXPECT_FALSE(shown.isElided());
    // The limit is a maximum: a text that needs one line asks for the height of one. The same
    // width was asked about before with the longer text, so an answer kept from then would be
    // wrong here.
    EXPECT_EQ(shown.heightForWidth(150), lineHeight);
    shown.setText(text);
    // The reference for the changes below: a wider widget must fit more in its first line, the old
    // width must bring back exactly these lines, and a larger font must fit less.
    const QStringList narrow = shown.shownLines();
    shown.resize(600, 100);
    EXPECT_GT(shown.shownLines().first().size(), narrow.first().size());
    shown.resize(150, 100);
    EXPECT_EQ(shown.shownLines(), narrow);
    QFont larger = shown.font();
    // QFontInfo gives the size really in use. The font's own pixelSize() is -1 when the size was
    // set in points, and three times that would be no size at all.
    larger.setPixelSize(3 * QFontInfo(larger).pixelSize());
    shown.setFont(larger);
    EXPECT_LT(shown.shownLines().first().size(), narrow.first().size());
    EXPECT_EQ(shown.heightForWidth(150), 2 * QFontMetrics(larger).lineSpacing());
}

// A text is one line at any width it fits in, and wraps or is cut at any narrower one.
TEST(ElidedText, IsOneLineExactlyWhereItFits) {
    for (int maxLines : {1, 2}) {
        ElidedText shown(QStringLiteral("Two words"), maxLines);
        // The exact width may have a fraction. At 61.3, for example, the text has to fit in 62
        // pixels and must not fit in 60, so the two sizes below stand just on either side of the
        // limit.
        const qreal width = QFontMetricsF(shown.font()).horizontalAdvance(shown.text());
        shown.resize(qCeil(width), 100);
        EXPECT_EQ(shown.shownLines(), QStringList{"Two words"}) << maxLines;
        EXPECT_FALSE(shown.isElided()) << maxLines;
        shown.resize(qFloor(width) - 1, 100);
        // With a single line there is nowhere to wrap, so the text is cut; with two it breaks at
        // the space and nothing is lost.
        if (maxLines == 1) {
            EXPECT_TRUE(shown.isElided());
        } else {
            EXPECT_EQ(shown.shownLines(), (QStringList{"Two", "words"}));
        }
    }
}

TEST(FitText, ShrinksToFitAndNeverGrows) {
    FitText text("1,234,567,890");
    QFont f = text.font();
    // Set in pixels so that the fitted size can be compared as a number. With 1000 pixels to fill,
    // the size still stays at 32: the font set on the widget is the upper limit.
    f.setPixelSize(32);
    text.setFont(f);
    text.resize(1000, 40);
    EXPECT_EQ(text.fittedFont().pixelSize(), 32);
    text.resize(60, 40);
    EXPECT_LT(text.fittedFont().pixelSize(), 32);
    EXPECT_LE(QFontMetrics(text.fittedFont()).horizontalAdvance(text.text()), 60);
}

TEST(Tooltip, ShowsAboveItsElementAfterTheWait) {
    VirtualTime time;
    Navigator nav;
    nav.resize(400, 600);
    nav.show();
    // Both buttons are made outside the builder so the test can keep pointers to them; the page
    // takes them as children when it is built.
    auto* button = new QPushButton("Send");
    auto* top = new QPushButton("Top");
    nav.open(PageRoute::of([=] {
        auto* page = new QWidget;
        button->setParent(page);
        button->setGeometry(150, 300, 100, 40);
        top->setParent(page);
        // At the page's top edge, which leaves no room for a bubble above it.
        top->setGeometry(150, 0, 100, 40);
        return page;
    }));
    Tooltip* tip = Tooltip::attach(button, "Send the message");
    // The hover is sent as an event, so the test does not depend on where the real pointer is.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_FALSE(tip->isShown());
    time.advance(300ms);
    ASSERT_TRUE(tip->isShown());
    const QRect bubble = tip->bubble()->geometry();
    // Mapped into the navigator's coordinates, the ones the bubble's geometry is compared in. The
    // button's own position is relative to its page.
    const QRect target(button->mapTo(&nav, QPoint()), button->size());
    EXPECT_LE(bubble.bottom(), target.top()) << "above its element";
    // One pixel of slack, because a rectangle's centre is rounded to whole pixels when the two
    // widths differ in parity.
    EXPECT_NEAR(bubble.center().x(), target.center().x(), 1);
    EXPECT_EQ(tip->bubble()->findChild<QLabel*>()->text(), "Send the message");
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_FALSE(tip->isShown());

    Tooltip* low = Tooltip::attach(top, "No room above");
    // Called directly, so there is no wait to advance through.
    low->show();
    ASSERT_TRUE(low->isShown());
    EXPECT_GE(low->bubble()->geometry().top(), top->mapTo(&nav, QPoint()).y()) << "below when there is no room";
    low->hide();
}

TEST(FlowLayout, RowsWrapAndAnItemWiderThanTheRowGetsTheRow) {
    QWidget holder;
    auto* flow = new FlowLayout(&holder, 8, 8);
    auto* shortOne = new QPushButton("Cut");
    auto* longOne = new QPushButton("Keep only the selection, and then some more words");
    // A button that may be narrower than its label, as the kit's buttons are.
    longOne->setMinimumWidth(40);
    for (QPushButton* button : {shortOne, longOne}) {
        // Maximum lets a button be narrower than its size hint but not wider. The short one
        // therefore keeps its hint, while the long one can be squeezed into the row.
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        flow->addWidget(button);
    }
    holder.resize(160, 200);
    holder.show();
    // Lays the items out now, so that the geometry can be read without waiting for the event loop.
    flow->activate();
    EXPECT_EQ(shortOne->width(), shortOne->sizeHint().width());
    EXPECT_GT(longOne->y(), shortOne->y()) << "the long one goes to a row of its own";
    // The label asks for more than the holder's 160 pixels, so the button is given the whole row
    // and does not run past its edge.
    EXPECT_EQ(longOne->width(), 160);
    EXPECT_LE(longOne->geometry().right(), holder.rect().right());
}
