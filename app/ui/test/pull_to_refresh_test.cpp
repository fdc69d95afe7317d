// The pull-to-refresh list: a drag or the wheel past its top runs the refresh once it is pulled
// far enough, the indicator turns until the refresh ends, one refresh runs at a time, F5 runs it,
// and a list scrolled down scrolls rather than pulls.
#include "ui/src/controls/pull_to_refresh.h"

#include "navigator_window.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/timers.h"

#include <QAccessible>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

// Opens the list in a real navigator window under virtual time, so that a refresh of one second
// ends when a test says so.
class PullToRefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.nav->open(PageRoute::of([this] {
            auto* content = new QWidget;
            auto* column = new QVBoxLayout(content);
            tall = new QWidget(content);
            // Far taller than the window, so that the list has a range to scroll in.
            tall->setMinimumHeight(3000);
            column->addWidget(tall);
            // The count goes up before the wait, so runs tells how many refreshes began, whether
            // or not they have ended.
            list = new PullToRefresh(content, [this]() -> QCoro::Task<> {
                ++runs;
                auto waiting = delay(1s);
                co_await waiting;
            });
            return list;
        }));
        // Lets the layout run, as the drags depend on the viewport's size and the scroll test on
        // the scroll range.
        QCoreApplication::processEvents();
    }
    // Pulls down by the given number of pixels in a single move, starting 20 px below the top of
    // the viewport.
    void drag(int by) {
        QWidget* viewport = list->viewport();
        const QPoint from(viewport->width() / 2, 20);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // A move is caused by no button, but has to report the left one as held to count as a
        // drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, by)), viewport->mapToGlobal(QPointF(from + QPoint(0, by))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(0, by));
    }
    // An angle of 120 is one notch of a common mouse wheel, and a positive one turns towards the
    // top.
    void wheel(int angle) {
        QWidget* viewport = list->viewport();
        const QPointF at(viewport->width() / 2.0, 20);
        // Only the angle is given, with no pixel distance and no scroll phase, as from a plain
        // wheel.
        QWheelEvent turn(at, viewport->mapToGlobal(at), {}, QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &turn);
    }
    void finishRefresh() {
        // Moves the clock by exactly the second the refresh waits for; the events that follow from
        // it are then handled.
        time.advance(1s);
        QCoreApplication::processEvents();
    }

    // Declared before the window, so that the virtual clock is there before any widget and goes
    // after them.
    VirtualTime time;
    testing_support::NavigatorWindow window;
    PullToRefresh* list = nullptr;
    QWidget* tall = nullptr;
    int runs = 0;
};

TEST_F(PullToRefreshTest, ADragPastTheTopRefreshesOnceFarEnoughAndTheIndicatorTurnsUntilItEnds) {
    drag(40);
    EXPECT_EQ(runs, 0) << "a short pull springs back";
    // The release alone brings the pull back to 0, as no time has passed yet.
    EXPECT_EQ(list->pulled(), 0);
    EXPECT_FALSE(list->indicator()->isVisible());

    drag(120);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(list->isRefreshing());
    EXPECT_TRUE(list->indicator()->isVisible());
    // The first refresh is still waiting, since the clock stands still until finishRefresh.
    drag(120);
    EXPECT_EQ(runs, 1) << "one refresh at a time";
    finishRefresh();
    EXPECT_FALSE(list->isRefreshing());
    EXPECT_FALSE(list->indicator()->isVisible());
}

TEST_F(PullToRefreshTest, TheWheelPullsAtTheTopAndScrollsElsewhere) {
    wheel(120);
    EXPECT_GT(list->pulled(), 0);
    EXPECT_EQ(runs, 0);
    // A wheel has no release that could end the pull, so time has to end it.
    time.advance(1s);  // a pull that stops short springs back
    EXPECT_EQ(list->pulled(), 0);
    // No time passes between the two notches, so they add up and reach what one alone did not.
    wheel(120);
    wheel(120);
    EXPECT_EQ(runs, 1);
    finishRefresh();

    // Away from the top the same notch must lower the scroll value and leave the pull at 0.
    list->verticalScrollBar()->setValue(500);
    wheel(120);
    EXPECT_EQ(list->pulled(), 0);
    EXPECT_LT(list->verticalScrollBar()->value(), 500) << "the list scrolled up instead";
    EXPECT_EQ(runs, 1);
}

TEST_F(PullToRefreshTest, F5RefreshesFromTheKeyboard) {
    // A widget deep inside the content holds the focus, to show that the key works from there and
    // not only on the list itself.
    auto* field = new QWidget(tall);
    field->setFocusPolicy(Qt::StrongFocus);
    // A child added to a parent that is already shown stays hidden until it is shown itself, and a
    // hidden widget does not get the focus.
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_F5);
    EXPECT_EQ(runs, 1);
    finishRefresh();
    EXPECT_FALSE(list->isRefreshing());
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

using namespace std::chrono_literals;

// Over an item view and the empty state that stands in its place: a pull past the view's top or
// over the empty state refreshes, F5 from a row does too, the indicator turns until the refresh
// ends, and one refresh runs at a time.
class PullToRefreshOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.nav->open(PageRoute::of([this] {
            auto* stack = new QWidget;
            auto* column = new QVBoxLayout(stack);
            view = new QListView(stack);
            // The view does not own its model, which is a member of the fixture.
            view->setModel(&rows);
            empty = new QWidget(stack);
            // Both parts are visible at once with equal shares of the height, so a test can drag
            // either without switching between them.
            column->addWidget(view, 1);
            column->addWidget(empty, 1);
            QStringList many;
            // Enough rows that the view can be scrolled down.
            for (int i = 0; i < 300; ++i) many << QStringLiteral("Row %1").arg(i);
            rows.setStringList(many);
            over = new PullToRefreshOver(stack, [this]() -> QCoro::Task<> {
                ++runs;
                auto waiting = delay(1s);
                co_await waiting;
            });
            // One object serves both widgets, and so they share its indicator and its single
            // running refresh.
            over->watch(view);
            over->watch(empty);
            return over;
        }));
        QCoreApplication::processEvents();
    }
    // Takes the widget to drag on. For the view that is its viewport, where an item view gets its
    // mouse events.
    static void drag(QWidget* on, int by) {
        const QPoint from(on->width() / 2, 20);
        QTest::mousePress(on, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, by)), on->mapToGlobal(QPointF(from + QPoint(0, by))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &move);
        QTest::mouseRelease(on, Qt::LeftButton, {}, from + QPoint(0, by));
    }
    void finishRefresh() {
        time.advance(1s);
        QCoreApplication::processEvents();
    }

    VirtualTime time;
    testing_support::NavigatorWindow window;
    QStringListModel rows;
    QListView* view = nullptr;
    QWidget* empty = nullptr;
    PullToRefreshOver* over = nullptr;
    int runs = 0;
};

TEST_F(PullToRefreshOverTest, APullPastTheTopOfTheViewOrOverTheEmptyStateRefreshesOnce) {
    drag(view->viewport(), 40);
    EXPECT_EQ(runs, 0) << "a short pull springs back";
    drag(view->viewport(), 120);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(over->indicator()->isVisible());
    // The indicator has to tell a screen reader what the turning picture tells the eye.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(over->indicator());
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), "Refreshing");
    EXPECT_TRUE(spoken->state().busy) << "announced as busy";
    // The refresh began on the view, yet a pull over the empty state must not start a second one.
    drag(empty, 120);
    EXPECT_EQ(runs, 1) << "one refresh at a time";
    finishRefresh();
    EXPECT_FALSE(over->indicator()->isVisible());
    // Once the first refresh has ended the same pull works again, so the block does not outlast
    // it.
    drag(empty, 120);
    EXPECT_EQ(runs, 2);
    finishRefresh();

    // Here the same 120 px that refreshed at the top must leave the count alone.
    view->verticalScrollBar()->setValue(200);
    drag(view->viewport(), 120);
    EXPECT_EQ(runs, 2) << "a view scrolled down does not pull";
}

TEST_F(PullToRefreshOverTest, F5FromARowRefreshesAndASecondF5WhileItRunsStartsNothing) {
    view->setFocus();
    view->setCurrentIndex(rows.index(3));
    QTest::keyClick(view, Qt::Key_F5);
    // The clock does not move between the two presses, so the second surely falls into the running
    // refresh.
    QTest::keyClick(view, Qt::Key_F5);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(over->isRefreshing());
    finishRefresh();
    EXPECT_FALSE(over->isRefreshing());
    // A third press after the end starts a new refresh, so the second one was dropped for good and
    // not kept for later: the count is 2, not 3.
    QTest::keyClick(view, Qt::Key_F5);
    EXPECT_EQ(runs, 2);
    finishRefresh();
}

}  // namespace
}  // namespace velto
