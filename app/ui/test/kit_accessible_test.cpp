/*
 * Looks at the kit's widgets through QAccessibleInterface, as a screen reader does: role, name,
 * description, state, children and the press action. The fixture puts each widget into a themed
 * window, shows it, and sends presses through the accessible action instead of the mouse. The
 * scroll area and cut text tests install the kit's accessibility support before they ask for an
 * interface. The last two tests leave the interfaces aside and check focus and key presses.
 */
#include "platform/src/preferences.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/fit_text.h"
#include "toolkit/src/ui/list_row.h"
#include "ui/src/app_theme.h"
#include "ui/src/bars/banner_countdown.h"
#include "ui/src/controls/pop_button.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_status_tile.h"
#include "ui/src/controls/velto_tool_button.h"
#include "ui/src/kit_accessible.h"
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velto;

namespace {
// A shown window in the app's light theme; the kit's widgets as accessibility sees them.
struct KitAccessible : ::testing::Test {
    // Must stay declared before column, whose initialiser builds a layout on &window. The window
    // also owns the widgets added to it, so the tests never delete them.
    QWidget window;
    QVBoxLayout* column;
    KitAccessible() : column(new QVBoxLayout(&window)) { Theme::provide(&window, AppTheme::light()); }
    template <typename W>
    W* add(W* widget) {
        column->addWidget(widget);
        window.show();
        return widget;
    }
    static QAccessibleInterface* seen(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }
    // Needs a widget whose interface offers actions. Pending events are run afterwards, so that a
    // press delivered through the event queue has taken effect before the caller counts it.
    static void press(QWidget* widget) {
        seen(widget)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
    }
    // Asks whether the press is on offer, which is separate from the disabled state: an
    // unavailable button has to get both right.
    static bool pressable(QWidget* widget) {
        return seen(widget)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
    }
};
}  // namespace

TEST_F(KitAccessible, ButtonsAreOneNamedButtonThatAPressTaps) {
    int logIns = 0, draws = 0;
    auto* logIn = add(new PopButton("Log in", [&] { ++logIns; }, {.icon = "send"}, &window));
    auto* draw = add(new VeltoToolButton("brush", "Draw", [&] { ++draws; }, &window));
    // Spelling out the first pair fixes the element type of the list, so both buttons are handled
    // as QWidget*.
    for (auto [widget, name] : {std::pair<QWidget*, QString>{logIn, "Log in"}, {draw, "Draw"}}) {
        QAccessibleInterface* button = seen(widget);
        EXPECT_EQ(button->role(), QAccessible::Button) << name.toStdString();
        EXPECT_EQ(button->text(QAccessible::Name), name);
        EXPECT_EQ(button->childCount(), 0) << "the label and icon inside are not announced apart";
        EXPECT_FALSE(button->state().disabled);
    }
    // The two buttons are pressed a different number of times, once and twice, so a press that
    // reached the wrong button would show in the counts.
    press(logIn);
    press(draw);
    press(draw);
    EXPECT_EQ(logIns, 1);
    EXPECT_EQ(draws, 2);
}

TEST_F(KitAccessible, BusyAndInactiveButtonsAreUnavailable) {
    int taps = 0;
    auto* busy = add(new PopButton("Saving", [&] { ++taps; }, {.busy = true}, &window));
    // This button has no callback at all, while the busy one has a callback that must not run.
    // Both have to look unavailable.
    auto* inactive = add(new PopButton("Continue", {}, {}, &window));
    for (QWidget* button : {static_cast<QWidget*>(busy), static_cast<QWidget*>(inactive)}) {
        EXPECT_TRUE(seen(button)->state().disabled);
        EXPECT_FALSE(pressable(button));
    }
    // The press is sent although it is not on offer, because a client may call doAction without
    // reading the action names first. The tap count must stay 0.
    seen(busy)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(taps, 0);
}

TEST_F(KitAccessible, HeadersAndTappableTilesShowWhatIsInsideThem) {
    AnimationsOff still;
    QTemporaryDir dir;
    // The preferences file lies in a fresh temporary directory, so no fold state saved by an
    // earlier run can decide whether the card starts open.
    Preferences prefs(QDir(dir.path()).filePath("preferences.json"));
    VeltoFolds folds(prefs);
    auto* card = add(new VeltoFoldCard(folds, "gallery.look", {.title = "Look", .subtitle = "Light", .body = new QLabel("b")},
                                       false, false, &window));
    QAccessibleInterface* header = seen(card->header());
    EXPECT_EQ(header->role(), QAccessible::Button);
    EXPECT_EQ(header->text(QAccessible::Name), "Look");
    EXPECT_EQ(header->text(QAccessible::Description), "collapsed");
    EXPECT_GT(header->childCount(), 0) << "the status line is read too";
    // The description is asked for again after the press, as it has to follow the fold from
    // "collapsed" to "expanded" while the name stays the title.
    press(card->header());
    EXPECT_TRUE(card->isOpen());
    EXPECT_EQ(seen(card->header())->text(QAccessible::Description), "expanded");

    int opened = 0;
    auto* tappable = add(new VeltoStatusTile("lock", "Encryption", VeltoStatus::partly, "Partly", "2 of 3", [&] { ++opened; },
                                             &window));
    // The empty callback is what sets this tile apart from the tappable one, and it must not be
    // announced as a button.
    auto* plain = add(new VeltoStatusTile("lock", "Backup", VeltoStatus::fine, "Fine", "today", {}, &window));
    tappable->resize(300, 64);
    EXPECT_EQ(seen(tappable->row())->role(), QAccessible::Button);
    EXPECT_EQ(seen(tappable->row())->text(QAccessible::Name), "Encryption");
    press(tappable->row());
    EXPECT_EQ(opened, 1);
    EXPECT_NE(seen(plain->row())->role(), QAccessible::Button) << "a tile without an action is no button";
}

TEST_F(KitAccessible, TheCountdownNamesItsIconButtonAndSpeaksTheSecondsLeft) {
    // The 3000 milliseconds are spoken as "3 seconds left". Pausing keeps the figure, puts
    // "Paused" before it and turns the button's name from pause to resume.
    auto* countdown = add(new BannerCountdown(3000, Qt::white, [] {}, &window));
    EXPECT_EQ(seen(countdown->pauseButton())->text(QAccessible::Name), "Pause the countdown");
    EXPECT_EQ(countdown->accessibleName(), "3 seconds left");
    const QLabel* seconds = countdown->findChild<QLabel*>();
    ASSERT_TRUE(seconds);
    EXPECT_TRUE(seconds->accessibleName().isEmpty()) << "a label is read by its text";
    countdown->pauseButton()->click();
    EXPECT_EQ(seen(countdown->pauseButton())->text(QAccessible::Name), "Resume the countdown");
    EXPECT_EQ(countdown->accessibleName(), "Paused, 3 seconds left");
}

TEST_F(KitAccessible, AScrollAreaAnswersNoChildPastThoseItHas) {
    // The qualification is needed: inside a test of this fixture, plain KitAccessible names the
    // fixture itself.
    velto::KitAccessible::install();
    auto* area = add(new QScrollArea(&window));
    auto* content = new QWidget;
    // Content 2000 high in an area of 200 forces the vertical bar to show, which gives the second
    // child.
    content->setMinimumHeight(2000);
    area->setWidget(content);
    area->resize(200, 200);
    QCoreApplication::processEvents();
    // The same interface is kept across the change below, as a reader would keep it, so its child
    // count has to be worked out anew and not remembered.
    QAccessibleInterface* seenArea = seen(area);
    ASSERT_EQ(seenArea->childCount(), 2) << "the viewport and the shown bar";
    EXPECT_EQ(seenArea->child(0)->object(), area->viewport());
    EXPECT_EQ(seenArea->indexOfChild(seenArea->child(1)), 1);
    // A reader that counted two children before the bar hid asks for the second one.
    content->setMinimumHeight(0);
    content->resize(10, 10);
    area->verticalScrollBar()->hide();
    EXPECT_EQ(seenArea->childCount(), 1);
    // Index 1 was valid a moment ago and now equals the count, so it must give null, as must a
    // negative index.
    EXPECT_EQ(seenArea->child(1), nullptr);
    EXPECT_EQ(seenArea->child(-1), nullptr);
}

TEST_F(KitAccessible, TextsCutToFitAreReadAsLabelsOfTheirWholeText) {
    velto::KitAccessible::install();
    const QString whole = QStringLiteral("Contacts by area code and a good deal more besides");
    auto* elided = add(new ElidedText(whole, 1, &window));
    auto* fitted = add(new FitText(whole, &window));
    window.resize(120, 200);
    QCoreApplication::processEvents();
    // Makes sure the text really is cut at this width; otherwise reading back the whole text would
    // prove nothing.
    ASSERT_TRUE(elided->isElided());
    for (QWidget* text : {static_cast<QWidget*>(elided), static_cast<QWidget*>(fitted)}) {
        EXPECT_EQ(seen(text)->role(), QAccessible::StaticText);
        EXPECT_EQ(seen(text)->text(QAccessible::Name), whole);
    }
}

TEST_F(KitAccessible, ATappableCircleIsReachedByTabAndPressedWithEnterOrSpace) {
    int taps = 0;
    auto* tappable = add(new VeltoIconCircle(QStringLiteral("add"), Qt::blue, 40, [&] { ++taps; }, &window));
    auto* still = add(new VeltoIconCircle(QStringLiteral("add"), Qt::blue, 40, {}, &window));
    EXPECT_EQ(still->focusPolicy(), Qt::NoFocus) << "a circle that only draws is no stop for Tab";
    ASSERT_TRUE(tappable->focusPolicy() & Qt::TabFocus);
    tappable->setFocus();
    QTest::keyClick(tappable, Qt::Key_Return);
    QTest::keyClick(tappable, Qt::Key_Space);
    // A key that must do nothing: the 2 taps expected are Return and Space alone.
    QTest::keyClick(tappable, Qt::Key_A);
    EXPECT_EQ(taps, 2);
}

TEST_F(KitAccessible, AnActivePopButtonIsReachedByTabAndPressedWithEnterOrSpace) {
    int taps = 0;
    auto* active = add(new PopButton("Save", [&] { ++taps; }, {}, &window));
    auto* busy = add(new PopButton("Saving", [&] { ++taps; }, {.busy = true}, &window));
    EXPECT_EQ(busy->focusPolicy(), Qt::NoFocus);
    ASSERT_TRUE(active->focusPolicy() & Qt::TabFocus);
    active->setFocus();
    QTest::keyClick(active, Qt::Key_Enter);
    QTest::keyClick(active, Qt::Key_Space);
    // Both buttons count into the same variable, so the expected 2 also shows that the key sent to
    // the busy button added nothing.
    QTest::keyClick(busy, Qt::Key_Space);
    EXPECT_EQ(taps, 2);
}
