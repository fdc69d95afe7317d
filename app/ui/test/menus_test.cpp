// Sheets and menus: where the floating menu goes, the menu sheet's rows and reason block, how a
// row is chosen, the popup under a rectangle, and the quick-actions popup's widths and answers.
#include "kit_screen.h"
#include "screen_probe.h"
#include "toolkit/src/ui/elided_text.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/dialogs/velto_menu.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_quick_actions.h"
#include "ui/src/dialogs/velto_sheet.h"
#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace velto;
using namespace velto::testing_kit;

namespace {

// The probe is tied to the navigator's window, which belongs to a base class and so is built
// before it. surface() is the box the modal's content sits in, and may be called only while a
// modal is open.
struct Menus : KitScreen {
    ScreenProbe probe{&window};
    QWidget* surface() const { return modal()->content()->parentWidget(); }
};

// A QCoro task starts running when it is called, so n has already risen when the caller gets the
// task. n is held by reference and must outlive the run.
QCoro::Task<> countUp(int& n) {
    ++n;
    co_return;
}

}  // namespace

TEST(FloatingMenu, OpensAtThePointAndStaysEightUnitsInside) {
    struct Case {
        const char* name;
        QPoint point;
        QSize size, overlay;
        QRect rect;
    };
    // The menu hangs from the point by its top right corner: 300 - 200 gives a left of 100. When
    // 650 + 150 passes the bottom it opens upward at 650 - 150 = 500. A left of 50 - 200 = -150 is
    // raised to 8, and where both sides cannot keep 8 units, as with 200 in an overlay of 180, the
    // left one wins. Likewise 600 - 650 = -50 becomes a top of 8.
    const std::vector<Case> cases = {
        {"right edge at the point, top at it", {300, 100}, {200, 150}, {400, 700}, {100, 100, 200, 150}},
        {"near the bottom it opens upward", {300, 650}, {200, 150}, {400, 700}, {100, 500, 200, 150}},
        {"near the left edge it is pushed right", {50, 100}, {200, 150}, {400, 700}, {8, 100, 200, 150}},
        {"wider than the screen allows: 8 from the left", {150, 100}, {200, 150}, {180, 700}, {8, 100, 200, 150}},
        {"taller than the room above and below", {300, 600}, {200, 650}, {400, 700}, {100, 8, 200, 650}},
    };
    for (const Case& c : cases) EXPECT_EQ(floatingMenuRect(c.point, c.size, c.overlay), c.rect) << c.name;
}

TEST_F(Menus, TheFloatingMenuIsNeverWiderThan380AndStaysInTheOverlay) {
    // A window 1000 wide leaves room for far more than 380, so the cap and not the screen limits
    // the long title.
    window.resize(1000, 700);
    Answer<std::optional<QVariant>> chosen;
    std::vector<VeltoMenuItem> rows{{.icon = "edit", .title = QString(120, 'w'), .value = 1}};
    auto a = ask(showVeltoMenuSheet(home, {.items = rows, .at = nav->mapToGlobal(QPoint(990, 690))}), chosen);
    ASSERT_TRUE(modal());
    EXPECT_LE(surface()->width(), 380);
    // The overlay less 8 units on each side: 1000 - 16 = 984 and 700 - 16 = 684. The point at 990,
    // 690 lies close to the corner, so the menu has to open upward to stay inside.
    EXPECT_TRUE(QRect(8, 8, 984, 684).contains(surface()->geometry()));
    EXPECT_EQ(modal()->barrier()->accessibleName(), "Dismiss");
    probe.click(QString(120, 'w'), QAccessible::Button);
    ASSERT_TRUE(chosen.done);
    EXPECT_EQ(chosen.value, QVariant(1));
}

TEST_F(Menus, AReasonListsTheDisabledRowsLastUnderItsCardAndASubtitleAloneShowsNoHeader) {
    // With a reason, the disabled rows B and D move behind A and C, and each group keeps its own
    // order. Without one, as in the second sheet, rows stay where they were given.
    VeltoMenuSheet sheet({.items = {{.title = "A"}, {.title = "B", .enabled = false}, {.title = "C"},
                                    {.title = "D", .enabled = false}},
                          .reason = "Only the group's owner can do these."},
                         home);
    EXPECT_EQ(sheet.rowTitles(), QStringList({"A", "C", "B", "D"}));
    EXPECT_TRUE(sheet.reasonCard());
    VeltoMenuSheet plain({.items = {{.title = "A"}, {.title = "B", .enabled = false}}, .subtitle = "Only a subtitle"}, home);
    EXPECT_EQ(plain.rowTitles(), QStringList({"A", "B"}));
    EXPECT_FALSE(plain.header());
    EXPECT_FALSE(plain.reasonCard());
}

TEST_F(Menus, ALongHeaderTitleTakesTwoLinesThenEndsInAnEllipsis) {
    const QString title = "This draft was changed on another device while you were editing it here";
    VeltoMenuSheet sheet({.items = {{.title = "A"}}, .title = title + ", and again, and again"}, home);
    // The sheet stands outside any route here, so the test itself gives it the width that its
    // wrapped lines depend on.
    sheet.resize(360, sheet.heightForWidth(360));
    sheet.show();
    auto* shown = sheet.header()->findChild<ElidedText*>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->shownLines().size(), 2);
    EXPECT_TRUE(shown->shownLines().last().endsWith(QChar(0x2026)));
    EXPECT_EQ(shown->accessibleName(), title + ", and again, and again") << "read whole";
}

TEST_F(Menus, RowsAreChosenByTheirRules) {
    int ran = 0;
    Answer<std::optional<QVariant>> chosen;
    // The count is traced through the rows: the disabled one leaves 0, the staying one makes it 1,
    // and the closing one adds 10, so 11 at the end means that each enabled action ran once. The
    // busy row is only looked at, not chosen.
    std::vector<VeltoMenuItem> rows{
        {.icon = "edit", .title = "Disabled", .value = 1, .onTap = [&] { ++ran; }, .enabled = false},
        {.icon = "edit", .title = "Stays", .value = 2, .onTap = [&] { ++ran; }, .popsWithValue = false},
        {.icon = "edit", .title = "Busy", .value = 3, .busy = true,
         .trailing = [](QWidget* parent) { return new QLabel("Trailing", parent); }},
        {.icon = "edit", .title = "Closes", .value = 4, .onTap = [&] { ran += 10; }},
    };
    auto a = ask(showVeltoMenuSheet(home, {.items = rows, .title = "Choose"}), chosen);
    auto tiles = modal()->content()->findChildren<VeltoMenuTile*>();
    ASSERT_EQ(tiles.size(), 4);
    // choose() is called directly, past any mouse handling, so the tile itself has to turn down a
    // disabled row.
    tiles[0]->choose();
    EXPECT_EQ(ran, 0);
    tiles[1]->choose();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(chosen.done) << "a row that does not pop leaves the menu open";
    EXPECT_TRUE(tiles[2]->showsSpinner());
    EXPECT_FALSE(tiles[2]->trailingWidget()) << "a busy row shows no trailing element";
    tiles[3]->choose();
    ASSERT_TRUE(chosen.done);
    EXPECT_EQ(chosen.value, QVariant(4));
    EXPECT_EQ(ran, 11);
}

TEST_F(Menus, InlineRowsHandTheirValueToThePickAction) {
    QVariant picked;
    // Inline items open no route, so the value goes to the callback instead of completing a task.
    VeltoMenuItems items({{.icon = "edit", .title = "Rename", .value = "rename"}}, [&](const QVariant& v) { picked = v; },
                         home);
    items.findChild<VeltoMenuTile*>()->choose();
    EXPECT_EQ(picked, QVariant("rename"));
}

TEST_F(Menus, ASheetHeldTo85PercentScrollsItsTallContent) {
    Answer<std::optional<QVariant>> closed;
    auto a = ask(veltoSheet(home,
                            [](QWidget* parent) {
                                auto* tall = new QLabel("Long", parent);
                                // In a screen 700 high the sheet may take 595, far less than the
                                // label's 2000, so the content must scroll.
                                tall->setMinimumHeight(2000);
                                return tall;
                            }),
                 closed);
    EXPECT_LE(surface()->height(), int(700 * 0.85));
    auto* scroll = qobject_cast<QScrollArea*>(modal()->content());
    ASSERT_TRUE(scroll);
    // Layout requests are posted events, so they are delivered before the scroll range is read.
    QCoreApplication::processEvents();
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible()) << "the bar shows before any scrolling";
    nav->pop();
    EXPECT_TRUE(closed.done);
}

TEST_F(Menus, APopupUnderARectangleOpensOnlyOnceTheScreenIsLaidOut) {
    // In the navigator's coordinates the button spans 300 to 347 across and 40 to 87 down, as
    // QRect's right and bottom name the last pixel inside. The popup therefore starts at 88 and
    // its own last column is 347.
    const QRect button(nav->mapToGlobal(QPoint(300, 40)), QSize(48, 48));
    Answer<std::optional<QVariant>> chosen;
    // After the value come whether the row can be chosen, a label to use instead of the action's
    // own, and a flag that puts the pill on the row when true.
    auto a = ask(veltoMenu(home, button,
                           {veltoActionMenuItem(VeltoAction::share, 1), veltoActionMenuItem(VeltoAction::edit, 2, false),
                            veltoActionMenuItem(VeltoAction::appearOffline, 3, true, std::nullopt, true),
                            veltoActionMenuItem(VeltoAction::settings, 4, true, "Chat settings", false)}),
                 chosen);
    auto rows = modal()->content()->findChildren<VeltoMenuRow*>();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0]->label(), "Share");
    EXPECT_FALSE(rows[1]->isChoosable());
    EXPECT_TRUE(rows[2]->showsOnPill());
    EXPECT_FALSE(rows[3]->showsOnPill());
    EXPECT_EQ(rows[3]->label(), "Chat settings");
    EXPECT_EQ(surface()->geometry().top(), 88) << "it opens at the rectangle's bottom";
    EXPECT_EQ(surface()->geometry().right(), 347) << "on the right half it grows leftward from the rectangle's right";
    probe.click("Share", QAccessible::Button);
    EXPECT_EQ(chosen.value, QVariant(1));

    window.hide();
    // The preset 9 would remain if nothing were written, so an empty value shows that the hidden
    // window's menu answered at once with no choice.
    Answer<std::optional<QVariant>> early{false, QVariant(9)};
    auto b = ask(veltoMenu(home, button, {veltoActionMenuItem(VeltoAction::share, 1)}), early);
    EXPECT_TRUE(early.done);
    EXPECT_FALSE(early.value);
}

TEST_F(Menus, APopupHasTheThemesMenuDepthUnlessItAsksForItsOwn) {
    Theme deep = Theme::of(nav);
    deep.components.menuElevation = 10;
    Theme::provide(nav, deep);
    const QRect button(nav->mapToGlobal(QPoint(300, 40)), QSize(48, 48));
    // The blur is 2.5 times the depth: the theme's 10 gives 25, and a popup's own 2 gives 5.
    const std::vector<std::pair<std::optional<double>, double>> cases{{std::nullopt, 25}, {2, 5}};
    for (const auto& [own, blur] : cases) {
        Answer<std::optional<QVariant>> chosen;
        auto a = ask(veltoMenu(home, button, {veltoActionMenuItem(VeltoAction::share, 1)}, {.elevation = own}), chosen);
        ASSERT_TRUE(modal());
        auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(surface()->graphicsEffect());
        ASSERT_TRUE(shadow);
        EXPECT_DOUBLE_EQ(shadow->blurRadius(), blur);
        probe.click("Share", QAccessible::Button);
        ASSERT_TRUE(chosen.done);
    }
}

TEST(QuickActions, ThePopupIsAsWideAsTheColumnsThatFit) {
    struct Case {
        int screen, first, second;
        bool edit;
        int width;
    };
    // A width is columns * 78 + 12, and the cases agree with 16 units of the screen being kept
    // free. On 400 that leaves 384 - 12 = 372, room for 4 columns and 4 * 78 + 12 = 324; on 100 it
    // leaves 72, less than one column, yet one is still given.
    const std::vector<Case> cases = {
        {100, 2, 0, true, 90},     // no column fits: one
        {184, 1, 0, true, 168},    // the edit button asks for two
        {400, 3, 0, false, 246},   // as many as wanted
        {400, 3, 5, false, 324},   // the longer row, but only four fit in 400
        {2000, 120, 0, false, 25 * 78 + 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quickActions::popupWidth(c.screen, c.first, c.second, c.edit), c.width) << c.screen << " " << c.first;
}

TEST(QuickActions, CirclesDrawTheirGlyphsAtTheirShare) {
    // The two actions take different shares of the circle: 56 * 0.8 = 44.8 and 56 * 0.52 = 29.12.
    EXPECT_DOUBLE_EQ(VeltoActions::glyphSize(VeltoAction::videoMessage, 56), 44.8);
    EXPECT_DOUBLE_EQ(VeltoActions::glyphSize(VeltoAction::call, 56), 29.12);
    EXPECT_EQ(VeltoActions::label(VeltoAction::fullScreenEditor), "Full Screen Editor");
    EXPECT_EQ(VeltoActions::colour(VeltoAction::logOut), QColor(0xFFD32F2F));
    EXPECT_FALSE(VeltoActions::icon(VeltoAction::sendToMany));
}

TEST_F(Menus, TheHeaderTheEditButtonAndEachRowRunTheirOwnAction) {
    auto* avatar = new QPushButton("Avatar", home);
    avatar->setGeometry(320, 20, 48, 48);
    avatar->show();
    int header = 0, edit = 0, first = 0, second = 0;
    const std::vector<VeltoQuickAction> actions{VeltoQuickAction::of(VeltoAction::chat, [&] { return countUp(first); })};
    const QuickActionsMore more{
        .header = VeltoQuickHeader{.name = "Ada", .subtitle = "Online", .onTap = [&] { return countUp(header); }},
        .onEdit = [&] { return countUp(edit); },
        .secondRow = {VeltoQuickAction::icon("timer", Qt::red, "Later", [&] { return countUp(second); })}};
    struct Choice {
        QString name;
        int* counter;
    };
    for (const Choice& c : {Choice{"Ada", &header}, Choice{"Edit these actions", &edit}, Choice{"Chat", &first},
                            Choice{"Later", &second}}) {
        // A choice closes the popup, so each pass opens it anew. One action per row would need one
        // column; the edit button raises that to two, hence 2 * 78 + 12 = 168.
        auto run = showVeltoQuickActions(avatar, actions, more);
        ASSERT_TRUE(modal());
        EXPECT_EQ(surface()->width(), 2 * 78 + 12);
        probe.click(c.name, QAccessible::Button);
        EXPECT_EQ(*c.counter, 1) << c.name.toStdString();
    }
    // Four runs in all rule out a choice that also set off another's action.
    EXPECT_EQ(header + edit + first + second, 4);
}

TEST_F(Menus, TheQuickActionRowsStandTogetherAtThePopupsWidth) {
    auto* button = new QPushButton("Actions", home);
    button->setGeometry(320, 20, 48, 48);
    button->show();
    const auto action = [](const char* label) { return VeltoQuickAction::icon("timer", Qt::red, label, {}); };
    auto run = showVeltoQuickActions(button, {action("A1"), action("A2"), action("A3")},
                                     {.secondRow = {action("B1"), action("B2"), action("B3")}});
    ASSERT_TRUE(modal());
    ASSERT_EQ(surface()->width(), 3 * 78 + 12);
    QList<VeltoQuickActionButton*> cells = modal()->content()->findChildren<VeltoQuickActionButton*>();
    ASSERT_EQ(cells.size(), 6);
    const auto top = [&](int i) { return cells[i]->mapTo(surface(), QPoint()).y(); };
    EXPECT_EQ(top(0), top(2)) << "three to a row";
    EXPECT_EQ(top(3), top(0) + cells[0]->height() + 8) << "the second row follows the first past the divider";
    EXPECT_LE(surface()->height() - (top(3) + cells[3]->height()), 2 * 8) << "and the popup ends under it";
}

TEST_F(Menus, TheChoiceRunsWhenThePageDrewItsControlAgainWhileThePopupWasUp) {
    QWidget* page = nullptr;
    nav->open(PageRoute::of([&] { return page = new QWidget; }));
    auto* button = new QPushButton("Actions", page);
    button->setGeometry(20, 20, 48, 48);
    button->show();
    int ran = 0;
    auto run = showVeltoQuickActions(button, {VeltoQuickAction::of(VeltoAction::chat, [&] { return countUp(ran); })});
    ASSERT_TRUE(modal());
    // Only the control the popup was opened from goes; its page stays, and that is enough for the
    // choice to run.
    delete button;  // the page's bar is made again as the note saves, say
    probe.click("Chat", QAccessible::Button);
    EXPECT_EQ(ran, 1);
}

TEST_F(Menus, NothingRunsWhenThePageWentWhileThePopupWasUp) {
    QWidget* page = nullptr;
    nav->open(PageRoute::of([&] { return page = new QWidget; }));
    auto* avatar = new QPushButton("Ada", page);
    avatar->setGeometry(20, 20, 48, 48);
    avatar->show();
    int ran = 0;
    auto run = showVeltoQuickActions(avatar, {VeltoQuickAction::of(VeltoAction::chat, [&] { return countUp(ran); })});
    ASSERT_TRUE(modal());
    // The page's route is named because pop() would take the topmost one, the popup itself.
    nav->popRoute(nav->routeOf(page));
    probe.click("Chat", QAccessible::Button);
    EXPECT_EQ(ran, 0);

    auto empty = showVeltoQuickActions(home, {}, {.header = VeltoQuickHeader{.name = "Ada"}});
    EXPECT_FALSE(modal()) << "no actions and no edit button: nothing shows";
}
