/*
 * Exercises Navigator through its routes: pages, dialogs, sheets and menus are opened or pushed,
 * closed in different ways, and checked for the value the push completes with. Pushes run as
 * coroutines that write into a Pushed, so a test can ask at any moment whether one has finished.
 * Other tests cover observers, the overlay above the routes, fades on a virtual clock, deferred
 * calls and the order in which a navigator takes its pages down. Most share a window of 400 by 700
 * with a home page at the bottom.
 */
#include "toolkit_core/src/deferred.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/dialog_route.h"
#include "toolkit/src/fade.h"
#include "toolkit/src/menu_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/overlay.h"
#include "toolkit/src/sheet_route.h"
#include "toolkit/src/still_shown.h"
#include "toolkit_core/src/clock.h"
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// The home page counts as one route, so a depth of 1 in the tests means that everything opened
// later is gone.
struct NavFixture : ::testing::Test {
    Navigator nav;
    NavFixture() {
        nav.resize(400, 700);
        nav.show();
        nav.open(PageRoute::of([] { return new QLabel("Home"); }, {"home", {}}));
    }
};

// Runs the push and keeps what it completed with.
template <typename T>
struct Pushed {
    // Kept apart from value, which is empty both while the push waits and after a close without a
    // result.
    bool done = false;
    std::optional<T> value;
};

// The task starts at once and runs up to its wait, so callers may drop what it returns. It writes
// through the reference when the route closes, so out must still exist then.
template <typename T>
QCoro::Task<> pushInto(Navigator& nav, std::unique_ptr<Route> route, Pushed<T>& out) {
    out.value = co_await nav.push<T>(std::move(route));
    out.done = true;
}

// Writes one line for each event, with "none" for a pop that carried no value.
struct Recorder : NavigatorObserver {
    QStringList events;
    void didPush(Route* r, Route*) override { events << "push " + r->settings().name; }
    void didPop(Route* r, Route*, const std::optional<QVariant>& result) override {
        events << "pop " + r->settings().name + " " + (result ? result->toString() : "none");
    }
};

// A page that finds at once, while it is first shown, that it has nothing to show.
struct ClosesWhenShown : QLabel {
    ClosesWhenShown() : QLabel("Nothing to show") {}
    void showEvent(QShowEvent* event) override {
        QLabel::showEvent(event);
        // Asks to close from inside the push that is still showing it, the moment at which
        // removing the page at once would break its own mount.
        Navigator::close(this, QString("unreadable"));
    }
};

// A page that watches its navigator and stops as it goes, telling what it still found then.
struct WatchesItsNavigator : QLabel, NavigatorObserver {
    WatchesItsNavigator(Navigator& nav, QStringList& found) : QLabel("Watching"), nav_(nav), found_(found) {
        nav_.addObserver(this);
    }
    // Adds two entries to found for each page, first which navigator it finds and then whether it
    // still has a route. It runs while the page is still a widget with its parent, which the
    // lookup from this needs.
    ~WatchesItsNavigator() override {
        found_ << (Navigator::of(this) == &nav_ ? "its navigator" : "another navigator");
        found_ << (nav_.routeOf(this) ? "a route" : "no route");
        nav_.removeObserver(this);
    }
    Navigator& nav_;
    QStringList& found_;
};

}  // namespace

TEST_F(NavFixture, APageThatClosesWhileFirstShownClosesOnceShownWithItsValue) {
    Pushed<QString> out;
    Recorder recorder;
    nav.addObserver(&recorder);
    pushInto<QString>(nav, PageRoute::of([] { return new ClosesWhenShown; }, {"editor", {}}), out);
    EXPECT_EQ(recorder.events, QStringList({"push editor"})) << "its mount ends before it goes";
    // The close asked for during the show is carried out here, once the event loop gets its turn.
    QCoreApplication::processEvents();
    ASSERT_TRUE(out.done);
    EXPECT_EQ(out.value, QString("unreadable"));
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(recorder.events, QStringList({"push editor", "pop editor unreadable"}));
    // The recorder is a local that goes before the fixture's navigator, so it has to be taken off
    // the list while both exist.
    nav.removeObserver(&recorder);
}

TEST_F(NavFixture, PushedPageReturnsTheValueItClosesWith) {
    Pushed<QString> out;
    QPushButton* done = nullptr;
    // The builder runs within the push, which is why the button can be used in the lines that
    // follow.
    pushInto<QString>(nav, PageRoute::of([&] { return done = new QPushButton("Done"); }, {"name", {}}), out);
    EXPECT_FALSE(out.done);
    EXPECT_TRUE(done->isVisible());
    QObject::connect(done, &QPushButton::clicked, [&] { Navigator::close(done, QString("Ada")); });
    QTest::mouseClick(done, Qt::LeftButton);
    ASSERT_TRUE(out.done);
    EXPECT_EQ(out.value, QString("Ada"));
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(NavFixture, PopWithoutValueGivesNoneAndFirstRouteStays) {
    Pushed<QString> out;
    pushInto<QString>(nav, PageRoute::of([] { return new QLabel("Two"); }), out);
    EXPECT_TRUE(nav.canPop());
    EXPECT_TRUE(nav.pop());
    ASSERT_TRUE(out.done);
    // Finished without a value, which a caller can tell apart from any text it might get.
    EXPECT_FALSE(out.value);
    EXPECT_FALSE(nav.canPop());
    EXPECT_FALSE(nav.pop());
    EXPECT_TRUE(nav.first()->isFirst());
}

TEST_F(NavFixture, RefusedBackKeepsTheRouteButPopStillCloses) {
    Route* page = nav.open(PageRoute::of([] { return new QLabel("Form"); }));
    page->setRefusesBack(true);
    EXPECT_FALSE(nav.maybePop());
    EXPECT_TRUE(page->isCurrent());
    page->setRefusesBack(false);
    EXPECT_TRUE(nav.maybePop());
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(NavFixture, ABackActionRunsInPlaceOfBackAndTheRouteStays) {
    Route* page = nav.open(PageRoute::of([] { return new QLabel("Recording"); }));
    // Refusal and action are set together to show that the action wins: the attempt counts as
    // taken although the route stays.
    page->setRefusesBack(true);
    int asked = 0;
    page->setBackAction([&] { ++asked; });
    EXPECT_TRUE(nav.maybePop()) << "the attempt was taken";
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(page->isCurrent());
    // Goes by the page's widget and must reach the same action as maybePop() did.
    EXPECT_TRUE(Navigator::back(page->widget()));
    EXPECT_EQ(asked, 2);

    // An action that closes its route, as stopping and then leaving does.
    page->setBackAction([&] { nav.pop(); });
    // The action pops its own route while maybePop() is still running, and the route must go just
    // once, leaving the home page.
    EXPECT_TRUE(nav.maybePop());
    EXPECT_EQ(nav.depth(), 1);

    // Without an action, a route that refuses back still refuses it; one below the top is left alone.
    Route* refusing = nav.open(PageRoute::of([] { return new QLabel("Form"); }));
    refusing->setRefusesBack(true);
    Route* over = nav.open(PageRoute::of([] { return new QLabel("Over"); }));
    over->setBackAction([&] { ++asked; });
    EXPECT_FALSE(Navigator::back(refusing->widget())) << "not the top route";
    // Still 2, so the attempt on the lower route did not reach the action of the route above it
    // either.
    EXPECT_EQ(asked, 2);
    nav.pop();
    EXPECT_FALSE(nav.maybePop());
    EXPECT_TRUE(refusing->isCurrent());
}

TEST_F(NavFixture, PopUntilFirstCompletesEveryRouteAbove) {
    Pushed<int> a, b;
    pushInto<int>(nav, PageRoute::of([] { return new QLabel("A"); }), a);
    pushInto<int>(nav, DialogRoute::make([] { return new QLabel("B"); }), b);
    // Two pushes wait at once, one on a page and one on a dialog; a route removed without
    // completing its push would leave that coroutine waiting.
    nav.popUntilFirst();
    EXPECT_TRUE(a.done && b.done);
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(NavFixture, ObserverSeesPushAndThePopsResult) {
    Recorder recorder;
    nav.addObserver(&recorder);
    nav.open(PageRoute::of([] { return new QLabel("P"); }, {"p", {}}));
    nav.pop(QVariant("yes"));
    nav.removeObserver(&recorder);
    EXPECT_EQ(recorder.events, QStringList({"push p", "pop p yes"}));
}

TEST_F(NavFixture, RecreatedPageRouteBuildsAgainWithItsSettings) {
    int built = 0;
    auto route = std::make_unique<PageRoute>(
        [&](const RouteSettings& s) { ++built; return new QLabel(s.arguments.toString()); },
        RouteSettings{"chat", QVariant("u7")});
    // Made before the first route is moved into open(), after which the pointer is empty.
    auto again = route->recreate();
    nav.open(std::move(route));
    nav.replaceTop(std::move(again));
    // One build for the opened route and one for its replacement; recreating a route does not
    // build its page.
    EXPECT_EQ(built, 2);
    EXPECT_EQ(nav.current()->settings().name, "chat");
    EXPECT_EQ(qobject_cast<QLabel*>(nav.current()->widget())->text(), "u7");
}

TEST_F(NavFixture, NonDismissibleDialogIgnoresABarrierTap) {
    Pushed<bool> out;
    auto route = std::make_unique<DialogRoute>([] { return new QLabel("Sure?"); }, false);
    // The plain pointer is taken before the route moves into the navigator, which owns it from
    // then on.
    auto* dialog = route.get();
    pushInto<bool>(nav, std::move(route), out);
    // A point near the corner, well away from the dialog in the middle, so the press lands on the
    // barrier alone.
    QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(out.done);
    EXPECT_TRUE(dialog->isCurrent());

    Pushed<bool> second;
    auto dismissible = DialogRoute::make([] { return new QLabel("Sure?"); });
    // The comma makes the push happen first, so current() is already the second dialog and its
    // widget is the barrier to click.
    auto* barrier = (pushInto<bool>(nav, std::move(dismissible), second), nav.current()->widget());
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(second.done);
    // Dismissing completes the push without a value, which is different from an answer of false.
    EXPECT_FALSE(second.value);
    nav.pop();  // the first dialog's waiter must finish while `out` still exists
    EXPECT_TRUE(out.done);
}

TEST_F(NavFixture, TapInsideDialogDoesNotDismissIt) {
    auto route = DialogRoute::make([] { return new QLabel("Sure?"); });
    auto* dialog = route.get();
    nav.open(std::move(route));
    QWidget* surface = dialog->content()->parentWidget();
    // The click goes straight to the barrier, at a point over the surface, so the barrier itself
    // has to tell inside from outside.
    QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, surface->geometry().center());
    EXPECT_TRUE(dialog->isActive());
    EXPECT_TRUE(nav.first()->widget()->isVisible()) << "the page under a dialog stays visible";
}

TEST_F(NavFixture, SheetClosesWithNoneWhenDraggedDownAndKeepsItsHeightShare) {
    Pushed<int> out;
    auto route = SheetRoute::make(
        [] {
            auto* tall = new QLabel("Options");
            tall->setMinimumHeight(2000);
            return tall;
        },
        0.5);
    auto* sheet = route.get();
    pushInto<int>(nav, std::move(route), out);
    QWidget* surface = sheet->content()->parentWidget();
    // The content asks for 2000 pixels, but the share of 0.5 limits the sheet to half of the 700
    // pixel window.
    EXPECT_EQ(surface->height(), 350);
    // QRect counts its bottom as the last row inside, so a sheet that touches the lower edge of
    // the window ends at 699.
    EXPECT_EQ(surface->geometry().bottom(), nav.height() - 1);

    QPoint start = surface->rect().center();
    QTest::mousePress(surface, Qt::LeftButton, {}, start);
    QTest::mouseMove(surface, start + QPoint(0, 30));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, start + QPoint(0, 30));
    EXPECT_FALSE(out.done) << "a short drag springs back";

    // The same start point works again because the sheet has sprung back. This drag of 200 pixels
    // out of 350 closes it, where 30 did not.
    QTest::mousePress(surface, Qt::LeftButton, {}, start);
    QTest::mouseMove(surface, start + QPoint(0, 200));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, start + QPoint(0, 200));
    ASSERT_TRUE(out.done);
    EXPECT_FALSE(out.value);
}

TEST_F(NavFixture, MenuEntryClosesTheMenuWithItsValueAndStaysInTheWindow) {
    Pushed<QString> out;
    // The point is 10 pixels from the right and lower edges, too close for the menu to open there
    // without being moved inwards.
    pushInto<QString>(nav, MenuRoute::at(QPoint(390, 690), {{"Copy", "copy"}, {"Delete", "delete"}}), out);
    QWidget* surface = static_cast<ModalRoute*>(nav.current())->content()->parentWidget();
    EXPECT_TRUE(nav.rect().contains(surface->geometry()));
    QPushButton* remove = nullptr;
    for (auto* b : surface->findChildren<QPushButton*>())
        if (b->text() == "Delete") remove = b;
    // Stops the test when the entry is not found, since the click below needs a real button.
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(out.done);
    EXPECT_EQ(out.value, QString("delete"));
}

// Menus and sheets fade in over 150 ms on an ease-out-cubic curve, and a picture of them fades
// out as they close; dialogs and pages do not fade. The menu takes the focus at once.
TEST_F(NavFixture, MenusAndSheetsFadeInAndOutOnTheClock) {
    using namespace std::chrono_literals;
    // Made before any route opens, so that the fades start on the clock this test moves by hand.
    VirtualTime time;
    // Searched for anew at each call, because the picture appears when a route closes and is
    // deleted when its fade ends.
    const auto fadingPicture = [&] { return nav.findChild<QWidget*>("fadingPicture"); };
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Route>()> make;
        bool fades;
    };
    const std::vector<Case> cases{
        {"a menu", [] { return MenuRoute::at(QPoint(200, 200), {{"Copy", "copy"}}); }, true},
        {"a sheet", [] { return SheetRoute::make([] { return new QPushButton("Share"); }, 0.5); }, true},
        {"a dialog", [] { return DialogRoute::make([] { return new QPushButton("Yes"); }); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nav.open(c.make());
        QWidget* barrier = nav.current()->widget();
        // A dialog is opaque at once and leaves no picture behind, so there is no time to step
        // through.
        if (!c.fades) {
            EXPECT_DOUBLE_EQ(fade::opacityOf(barrier), 1.0);
            nav.pop();
            EXPECT_EQ(fadingPicture(), nullptr);
            continue;
        }
        // No time has passed on the virtual clock, so the fade is still at its very start.
        EXPECT_DOUBLE_EQ(fade::opacityOf(barrier), 0.0);
        QWidget* focused = nav.window()->focusWidget();
        EXPECT_TRUE(focused && (focused == barrier || barrier->isAncestorOf(focused))) << "the focus is on it at once";
        time.advance(80ms);  // five frames
        // At 80 of 150 ms the curve gives 1 - (1 - 0.533)^3, about 0.898, well ahead of the share
        // of time that has passed.
        EXPECT_NEAR(fade::opacityOf(barrier), fade::easeOutCubic(80.0 / 150), 1e-6);
        time.advance(70ms);
        EXPECT_DOUBLE_EQ(fade::opacityOf(barrier), 1.0);
        EXPECT_EQ(barrier->graphicsEffect(), nullptr) << "drawn plainly once in";

        nav.pop();
        QWidget* picture = fadingPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_NEAR(fade::opacityOf(picture), 1.0, 0.01);
        time.advance(80ms);
        // The way out mirrors the way in: after the same 80 ms about 0.102 of the opacity is left.
        EXPECT_NEAR(fade::opacityOf(picture), 1.0 - fade::easeOutCubic(80.0 / 150), 1e-6);
        time.advance(70ms);
        // The finished picture waits for a deferred delete, and the search below would still find
        // it until that is delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(fadingPicture(), nullptr);
    }

    // Holds animations off until the end of the test, so it comes after the cases that need them.
    AnimationsOff still;
    nav.open(MenuRoute::at(QPoint(200, 200), {{"Copy", "copy"}}));
    EXPECT_DOUBLE_EQ(fade::opacityOf(nav.current()->widget()), 1.0) << "nothing fades with animations off";
    nav.pop();
    EXPECT_EQ(fadingPicture(), nullptr);
}

TEST_F(NavFixture, StillShownIsFalseAfterThePageIsPoppedDuringAWait) {
    QWidget* page = nullptr;
    nav.open(PageRoute::of([&] { return page = new QLabel("Loading"); }));
    // Starts as true, so a false at the end proves that the coroutine went on after its wait and
    // wrote it.
    bool shownAfterWait = true;
    Completion<> wait;
    // Kept in a named variable because a coroutine made from a lambda reads its captures from the
    // lambda object, which must live until the coroutine ends.
    auto job = [&]() -> QCoro::Task<> {
        StillShown shown(page);
        EXPECT_TRUE(shown);
        co_await wait.wait();
        shownAfterWait = bool(shown);
    };
    // Runs as far as the wait before the next line, so the page is popped while the job is
    // suspended.
    auto task = job();
    nav.pop();
    // Resumes the job before it returns, which is why the result can be checked without an event
    // loop.
    wait.complete();
    EXPECT_FALSE(shownAfterWait);
}

TEST_F(NavFixture, OverlayEntryIsShownUntilRemoved) {
    auto entry = std::make_shared<OverlayEntry>([](QWidget*) { return new QLabel("Banner"); },
                                                [](const QRect& area, QWidget*) { return QRect(0, 0, area.width(), 40); });
    nav.overlay()->insert(entry);
    EXPECT_TRUE(entry->isMounted());
    // The width comes from the placing callback, which was given the full area of the navigator.
    EXPECT_EQ(entry->widget()->width(), 400);
    nav.open(DialogRoute::make([] { return new QLabel("Over"); }));
    // Qt draws later children above earlier ones. The dialog was opened after the entry, so the
    // entry must have been raised again to come later in the list.
    EXPECT_GT(nav.children().indexOf(entry->widget()), nav.children().indexOf(nav.current()->widget()))
        << "overlay entries stay above routes";
    entry->remove();
    EXPECT_FALSE(entry->isMounted());
    EXPECT_EQ(Overlay::of(nav.first()->widget()), nav.overlay());
}

TEST(Deferred, DrainRunsCallsInOrderIncludingOnesTheyQueue) {
    QStringList order;
    Deferred::call([&] {
        order << "a";
        Deferred::call([&] { order << "c"; });
    });
    // Queued after "a" but expected ahead of both plain calls, so the end of the frame has its own
    // place in front of them.
    Deferred::afterThisFrame([&] { order << "frame"; });
    Deferred::call([&] { order << "b"; });
    EXPECT_TRUE(order.isEmpty());
    // "c" is queued while "a" runs and so goes behind "b", yet the same drain still runs it.
    Deferred::drain();
    EXPECT_EQ(order, QStringList({"frame", "a", "b", "c"}));
}

// The pages of a navigator that goes go while it is still whole: each finds that navigator (not
// the root) and stops observing it, and the page pushed above the first completes its push.
TEST(NavigatorGoing, ItsPagesGoWhileItIsWholeAndFindIt) {
    Navigator root;
    QStringList found;
    Pushed<QString> above;
    {
        // The block ends the navigator's life. The list and the push's result are declared outside
        // it, because the pages and the coroutine write to them as it goes.
        auto nav = std::make_unique<Navigator>();
        nav->resize(400, 700);
        nav->show();
        nav->open(PageRoute::of([&] { return new WatchesItsNavigator(*nav, found); }, {"first", {}}));
        pushInto<QString>(*nav, PageRoute::of([&] { return new WatchesItsNavigator(*nav, found); }, {"above", {}}), above);
        ASSERT_EQ(nav->depth(), 2);
    }
    EXPECT_TRUE(above.done);
    EXPECT_FALSE(above.value);
    // Two entries from each of the two pages: the navigator is still found at that point, while
    // the route is already gone.
    EXPECT_EQ(found, QStringList({"its navigator", "no route", "its navigator", "no route"}));
}

