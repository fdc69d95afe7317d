// The app bar fits its actions to its width and moves the rest into "More", adds "Show hints"
// unless a profile icon is there, and asks for its height; the search field's Escape.
#include "kit_screen.h"
#include "screen_probe.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/dialogs/velto_menu.h"
#include <QLineEdit>
#include <QTest>

using namespace velto;
using namespace velto::testing_kit;

namespace {

using Kind = BarItem::Kind;

// Gives n equal action items of 48 each, so a case's outcome depends on the count and the width
// alone: five of them ask for 240.
std::vector<BarItem> actions(int n) { return std::vector<BarItem>(size_t(n), BarItem{Kind::action, 48}); }

// Counts the calls of the app-wide showHints hook. The callback captures this object, so it must
// not be run once the object is gone.
struct HintsHook {
    ScopedRestore<VeltoAppBar::Hooks> veltoAppBarHooks{VeltoAppBar::hooks};
    // Members are built before this body runs, so the restore guard takes the hooks as they were
    // before the replacement.
    HintsHook() { VeltoAppBar::hooks.showHints = [this](QWidget*) { ++shown; }; }
    int shown = 0;
};

// Makes n actions labelled from "Action 1" upwards, as children of `parent`. With `firstDisabled`
// set, the one at index n - 1 gets an empty callback: of five, that is "Action 5". The others get
// a callback that does nothing, which is enough to count as enabled.
std::vector<QWidget*> barActions(int n, QWidget* parent, bool firstDisabled = false) {
    std::vector<QWidget*> list;
    for (int i = 0; i < n; ++i)
        list.push_back(new BarAction("edit", QString("Action %1").arg(i + 1),
                                     firstDisabled && i == n - 1 ? std::function<void()>() : [] {}, parent));
    return list;
}

}  // namespace

// Checks the split as plain arithmetic, without a widget. `kept` and `menu` hold indexes into
// `items`, and `moreAt` is the place of More in the kept row: with kept {0, 3} and moreAt 1 the
// row reads item 0, More, item 3.
TEST(AppBarFit, KeepsWhatFitsAndSendsTheRestInOrderToMore) {
    struct Case {
        const char* name;
        std::vector<BarItem> items;
        int width;
        bool leading, titleElement;
        std::vector<int> kept, menu;
        std::optional<int> moreAt;
    };
    // At 300 the five actions' 240 would be narrower than the bar, yet two go to the menu: part of
    // the width is held back from the actions.
    const std::vector<Case> cases = {
        {"all fit at 400", actions(5), 400, false, false, {0, 1, 2, 3, 4}, {}, std::nullopt},
        {"three of five at 300", actions(5), 300, false, false, {0, 1, 2}, {3, 4}, 3},
        {"leading and title element leave only More", actions(2), 300, true, true, {}, {0, 1}, 0},
        {"other elements stay and More goes before those after the last action",
         {{Kind::action, 48}, {Kind::action, 48}, {Kind::action, 48}, {Kind::other, 48}},
         250, false, false, {0, 3}, {1, 2}, 1},
        {"a spacer counts its width", {{Kind::spacer, 0}, {Kind::action, 48}, {Kind::action, 48}}, 200, false, false,
         {0, 1, 2}, {}, std::nullopt},
        {"after the first action that does not fit, none stays", actions(4), 250, false, false, {0, 1}, {2, 3}, 2},
    };
    for (const Case& c : cases) {
        const BarFit fit = fitBarActions(c.items, c.width, c.leading, c.titleElement);
        EXPECT_EQ(fit.kept, c.kept) << c.name;
        EXPECT_EQ(fit.menu, c.menu) << c.name;
        EXPECT_EQ(fit.moreAt, c.moreAt) << c.name;
    }
}

TEST_F(KitScreen, TheBarShowsWhatFitsAndMoreOffersTheRestWithDisabledRowsFaded) {
    auto* bar = new VeltoAppBar({.hints = false, .title = "Friends", .actions = barActions(5, home, true)}, home);
    bar->resize(400, bar->preferredHeight());
    bar->show();
    EXPECT_EQ(bar->moreButton(), nullptr);
    // The same bar is made narrower, so this also checks that a resize splits the actions anew.
    bar->resize(300, bar->preferredHeight());
    ASSERT_NE(bar->moreButton(), nullptr);
    ASSERT_EQ(bar->menuActions().size(), 2u);
    EXPECT_EQ(bar->menuActions()[0]->label(), "Action 4");
    // An action sent to the menu stays alive but hidden, so its label can still name the row.
    EXPECT_FALSE(bar->menuActions()[0]->isVisible());
    EXPECT_TRUE(bar->actions()[2]->isVisible());

    bar->openMore();
    // Rows follow menuActions(): row 0 is "Action 4", which has a callback, and row 1 is "Action
    // 5", which barActions() left without one.
    auto rows = modal()->content()->findChildren<VeltoMenuRow*>();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->label(), "Action 4");
    EXPECT_TRUE(rows[0]->isChoosable());
    EXPECT_FALSE(rows[1]->isChoosable()) << "an action without a callback is a disabled row";
    EXPECT_DOUBLE_EQ(rows[1]->shownOpacity(), 0.45);
    rows[1]->choose();
    EXPECT_TRUE(modal()) << "a disabled row does not close the menu";
}

TEST_F(KitScreen, ShowHintsIsAddedAfterTheLastActionUnlessAProfileIconIsThere) {
    HintsHook hook;
    auto* plain = new VeltoAppBar({.title = "Chats", .actions = barActions(1, home)}, home);
    ASSERT_EQ(plain->actions().size(), 2u);
    auto* hints = qobject_cast<BarAction*>(plain->actions()[1]);
    ASSERT_TRUE(hints);
    EXPECT_EQ(hints->label(), "Show hints");
    hints->run();
    EXPECT_EQ(hook.shown, 1);

    // A plain widget with the mark is enough; the bar goes by the mark and not by the widget's
    // class.
    auto* icon = new QWidget(home);
    AppBarProfileIcon::mark(icon);
    auto* profile = new VeltoAppBar({.title = "Chats", .actions = {icon}}, home);
    EXPECT_EQ(profile->actions().size(), 1u);
    auto* off = new VeltoAppBar({.hints = false, .title = "Chats"}, home);
    EXPECT_TRUE(off->actions().empty());
}

TEST_F(KitScreen, ThePreferredHeightCountsTheRowsBelowTheBar) {
    auto* bottom = new QLabel("Tabs", home);
    // A fixed height keeps the sum free of font sizes: 56 for the bar, 30 for this row and 3 more
    // with the two edge colours make 89. The search case adds 49 to the plain 56.
    bottom->setFixedHeight(30);
    struct Case {
        AppBarParts parts;
        int height;
    };
    const std::vector<Case> cases = {
        {{.hints = false, .title = "Plain"}, 56},
        {{.hints = false, .title = "Search", .below = new QLabel("field", home), .edgeColour = QColor(Qt::red)}, 105},
        {{.hints = false, .title = "Tabs", .bottom = bottom, .edgeColours = {Qt::red, Qt::blue}}, 89},
    };
    for (const Case& c : cases) EXPECT_EQ(VeltoAppBar(c.parts, home).preferredHeight(), c.height) << c.parts.title.toStdString();
}

TEST_F(KitScreen, TheBarIsOneHeadingNamedByItsTitle) {
    auto* bar = new VeltoAppBar({.hints = false, .title = "Friends and circles"}, home);
    bar->resize(400, 56);
    bar->show();
    ScreenProbe probe(bar);
    EXPECT_TRUE(probe.find("Friends and circles", QAccessible::Heading));
}

TEST_F(KitScreen, TheFirstEscapeClearsTheSearchAndTheSecondTakesTheFocus) {
    TextController text("abc");
    auto* field = new VeltoSearchField(&text, "Search friends", home);
    field->show();
    field->input()->setFocus();
    EXPECT_TRUE(field->clearButton()->isVisible());
    QTest::keyClick(field->input(), Qt::Key_Escape);
    EXPECT_EQ(text.text(), "");
    EXPECT_FALSE(field->clearButton()->isVisible());
    EXPECT_EQ(window.focusWidget(), field->input());
    // The text is empty by now, so the same key gives up the focus instead of clearing.
    QTest::keyClick(field->input(), Qt::Key_Escape);
    EXPECT_NE(window.focusWidget(), field->input());
}
