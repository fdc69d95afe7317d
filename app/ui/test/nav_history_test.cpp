// The navigation history: closed pages come back with Forward, a page that answered or cannot be
// built again is not offered, home places go back and forward, and the buttons follow it.
#include "kit_screen.h"
#include "screen_probe.h"
#include "toolkit/src/dialog_route.h"
#include "ui/src/bars/nav_buttons.h"
#include "ui/src/nav_history.h"
#include <QTest>
#include <QToolButton>

using namespace velto;
using namespace velto::testing_kit;

namespace {

// A page route of another kind (a custom transition): its builder alone cannot make it again.
class CustomRoute : public PageRoute {
public:
    using PageRoute::PageRoute;
};

// The history is attached before a test opens anything, so it sees each page opened and closed.
// Home is already on the navigator, which makes the depth 1 at the start. The counter rises with
// each run of the page builder, which tells a page built again from one that was kept.
struct HistoryScreen : KitScreen {
    NavHistory history;
    int built = 0;
    HistoryScreen() { history.attachNavigator(nav); }

    // The label is made from the settings handed to the builder and not from this call's
    // parameters, so a reopened page shows "chat u7" only if its name and argument came back with
    // it.
    QWidget* openPage(const QString& name, const QString& argument = {}) {
        nav->open(std::make_unique<PageRoute>(
            [this](const RouteSettings& s) {
                ++built;
                return new QLabel(s.name + " " + s.arguments.toString());
            },
            RouteSettings{name, argument}));
        return nav->current()->widget();
    }
    QWidget* top() const { return nav->current()->widget(); }
};

// A home shell that shows one place at a time and reports the places it leaves.
struct Shell : QObject {
    // The shell holds a reference, so the history must outlive it; in these tests the fixture owns
    // the history and the shell is a local.
    NavHistory& history;
    QString place = "chat";
    explicit Shell(NavHistory& h) : history(h) {
        // The second callback sets the place directly and does not go through switchTo. A step
        // made by the history is therefore not reported as a move by the user, which would clear
        // Forward.
        history.attachShell([this] { return QVariant(place); }, [this](const QVariant& p) { place = p.toString(); }, this);
    }
    // The history is told the place being left, so the report must come before the assignment. The
    // other way round, it would record the place just entered.
    void switchTo(const QString& next) {
        history.shellMoved(place);
        place = next;
    }
};

}  // namespace

TEST_F(HistoryScreen, BackThenForwardReopensThePageWithItsSettingsAndTheButtonsFollow) {
    QWidget* page = openPage("chat", "u7");
    auto* buttons = new NavButtons({}, Qt::black, page, &history);
    buttons->show();
    EXPECT_TRUE(buttons->backButton()->isEnabled());
    EXPECT_FALSE(buttons->forwardButton()->isEnabled());
    QTest::mouseClick(buttons->backButton(), Qt::LeftButton);
    // The click's effect is checked only after deferred work has run; the depth then falls from 2
    // to 1.
    Deferred::drain();
    EXPECT_EQ(nav->depth(), 1);

    // The first pair of buttons was made for the page that has just closed, so home gets its own
    // pair to click Forward on.
    auto* homeButtons = new NavButtons({}, Qt::black, home, &history);
    homeButtons->show();
    Deferred::drain();
    EXPECT_FALSE(homeButtons->backButton()->isEnabled()) << "nothing to go back to on the first page";
    ASSERT_TRUE(homeButtons->forwardButton()->isEnabled());
    QTest::mouseClick(homeButtons->forwardButton(), Qt::LeftButton);
    // One run came from openPage and one from Forward, so the page is a newly built widget.
    EXPECT_EQ(built, 2);
    EXPECT_EQ(nav->current()->settings().name, "chat");
    EXPECT_EQ(qobject_cast<QLabel*>(top())->text(), "chat u7");

    history.back(top());
    EXPECT_TRUE(history.canForward(home)) << "closed again, it is offered again";
}

TEST_F(HistoryScreen, APageThatAnsweredOrCannotBeBuiltAgainIsNotOffered) {
    openPage("picker");
    // A pop with a value is an answer. Unlike the plain pops below, it leaves nothing to go
    // forward to.
    nav->pop(QVariant("blue"));
    EXPECT_FALSE(history.canForward(home)) << "a page that answered";

    openPage("notes");
    nav->pop();
    // This makes sure that there is an entry to clear. Without it, the zero expected after the
    // full-screen dialog would prove nothing.
    ASSERT_TRUE(history.canForward(home));
    auto form = std::make_unique<PageRoute>([](const RouteSettings&) { return new QLabel("Editor"); });
    form->setFullScreenDialog(true);
    nav->open(std::move(form));
    nav->pop();
    EXPECT_EQ(history.aheadCount(), 0) << "a full-screen dialog clears every forward entry";

    openPage("notes");
    nav->pop();
    nav->open(std::make_unique<CustomRoute>([](const RouteSettings&) { return new QLabel("Custom"); }));
    nav->pop();
    EXPECT_EQ(history.aheadCount(), 0) << "a custom route clears them too";

    openPage("notes");
    nav->pop();
    // The entry for "notes" is already there. Opening and closing the dialog neither clears it nor
    // adds one, so the count stays 1.
    nav->open(DialogRoute::make([] { return new QLabel("Sure?"); }));
    nav->pop();
    EXPECT_EQ(history.aheadCount(), 1) << "dialogs are not pages";
}

TEST_F(HistoryScreen, OpeningANewPageKeepsForwardWhichOpensTheLastClosedOnTop) {
    openPage("a");
    nav->pop();
    openPage("b");
    nav->pop();
    openPage("c");
    ASSERT_TRUE(history.canForward(top()));
    // "a" and "b" were closed in that order and "c" is open. Forward takes "b", the last one
    // closed, and puts it over "c": home, c, b make a depth of 3.
    history.forward(top());
    EXPECT_EQ(nav->depth(), 3);
    EXPECT_EQ(nav->current()->settings().name, "b");
}

TEST_F(HistoryScreen, PlacesGoBackAndForwardAndAManualSwitchClearsForward) {
    Shell shell(history);
    shell.switchTo("map");
    shell.switchTo("contacts");
    ASSERT_TRUE(history.canBack(home));
    history.back(home);
    EXPECT_EQ(shell.place, "map");
    history.back(home);
    EXPECT_EQ(shell.place, "chat");
    EXPECT_FALSE(history.canBack(home));
    history.forward(home);
    EXPECT_EQ(shell.place, "map");
    ASSERT_TRUE(history.canForward(home));
    // At this point the shell is on "map" with "chat" behind it and "contacts" ahead. The manual
    // switch drops "contacts" and records "map", which leaves two places to go back to.
    shell.switchTo("feed");
    EXPECT_FALSE(history.canForward(home));
    EXPECT_EQ(history.placeCount(), 2);  // chat, map
}

TEST_F(HistoryScreen, TheOldestOfMoreThanFiftySwitchesIsDropped) {
    Shell shell(history);
    // The 51 switches leave "chat" and then p1 to p50, ending on p51. That is one place more than
    // the limit, so the oldest goes and fifty steps back end on p1.
    for (int i = 1; i <= 51; ++i) shell.switchTo(QString("p%1").arg(i));
    EXPECT_EQ(history.placeCount(), NavHistory::placeLimit);
    int steps = 0;
    while (history.canBack(home)) {
        history.back(home);
        ++steps;
    }
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(shell.place, "p1") << "\"chat\", the first place left, was dropped";
}

TEST_F(HistoryScreen, APlaceAheadIsNotOfferedOverAPageAndANewShellForgetsPlacesOnly) {
    openPage("notes");
    nav->pop();  // a page entry under the place entry
    Shell shell(history);
    shell.switchTo("map");
    EXPECT_EQ(history.aheadCount(), 0) << "a switch clears forward";
    openPage("notes");
    nav->pop();
    // Ahead there is now the page entry for "notes" with the place entry for "map" over it.
    history.back(home);  // back to chat; map is ahead, above the page entry
    QWidget* page = openPage("other");
    EXPECT_FALSE(history.canForward(page)) << "a place entry at the head is looked at alone";
    EXPECT_TRUE(history.canForward(home));
    // Closing "other" adds a second page entry. The new shell then removes "map" only, so "notes"
    // and "other" make up the two entries expected at the end.
    nav->pop();

    QObject other;
    history.attachShell([] { return QVariant("chat"); }, [](const QVariant&) {}, &other);
    EXPECT_EQ(history.placeCount(), 0);
    EXPECT_EQ(history.aheadCount(), 2) << "the page entries stay";
}

TEST_F(HistoryScreen, ABackOverrideRunsInsteadOfTheHistory) {
    int overridden = 0;
    // Home is the first page, where Back without an override is disabled. With one, it can be
    // clicked, and the navigator's depth does not change.
    NavButtons buttons([&] { ++overridden; }, Qt::black, home, &history);
    buttons.show();
    ScreenProbe probe(&buttons);
    EXPECT_TRUE(probe.click("Back", QAccessible::Button));
    EXPECT_EQ(overridden, 1);
    EXPECT_EQ(nav->depth(), 1);
}
