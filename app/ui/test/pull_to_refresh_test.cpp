// The pull-to-refresh list: a drag or the wheel past its top runs the refresh once it is pulled
// far enough, the indicator turns until the refresh ends, one refresh runs at a time, F5 runs it,
// and a list scrolled down scrolls rather than pulls.
#include "ui/src/pull_to_refresh.h"

#include "navigator_window.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/timers.h"

#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

class PullToRefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.nav->open(PageRoute::of([this] {
            auto* content = new QWidget;
            auto* column = new QVBoxLayout(content);
            tall = new QWidget(content);
            tall->setMinimumHeight(3000);
            column->addWidget(tall);
            list = new PullToRefresh(content, [this]() -> QCoro::Task<> {
                ++runs;
                auto waiting = delay(1s);
                co_await waiting;
            });
            return list;
        }));
        QCoreApplication::processEvents();
    }
    void drag(int by) {
        QWidget* viewport = list->viewport();
        const QPoint from(viewport->width() / 2, 20);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, by)), viewport->mapToGlobal(QPointF(from + QPoint(0, by))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(0, by));
    }
    void wheel(int angle) {
        QWidget* viewport = list->viewport();
        const QPointF at(viewport->width() / 2.0, 20);
        QWheelEvent turn(at, viewport->mapToGlobal(at), {}, QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &turn);
    }
    void finishRefresh() {
        time.advance(1s);
        QCoreApplication::processEvents();
    }

    VirtualTime time;
    testing_support::NavigatorWindow window;
    PullToRefresh* list = nullptr;
    QWidget* tall = nullptr;
    int runs = 0;
};

TEST_F(PullToRefreshTest, ADragPastTheTopRefreshesOnceFarEnoughAndTheIndicatorTurnsUntilItEnds) {
    drag(40);
    EXPECT_EQ(runs, 0) << "a short pull springs back";
    EXPECT_EQ(list->pulled(), 0);
    EXPECT_FALSE(list->indicator()->isVisible());

    drag(120);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(list->isRefreshing());
    EXPECT_TRUE(list->indicator()->isVisible());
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
    time.advance(1s);  // a pull that stops short springs back
    EXPECT_EQ(list->pulled(), 0);
    wheel(120);
    wheel(120);
    EXPECT_EQ(runs, 1);
    finishRefresh();

    list->verticalScrollBar()->setValue(500);
    wheel(120);
    EXPECT_EQ(list->pulled(), 0);
    EXPECT_LT(list->verticalScrollBar()->value(), 500) << "the list scrolled up instead";
    EXPECT_EQ(runs, 1);
}

TEST_F(PullToRefreshTest, F5RefreshesFromTheKeyboard) {
    auto* field = new QWidget(tall);
    field->setFocusPolicy(Qt::StrongFocus);
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_F5);
    EXPECT_EQ(runs, 1);
    finishRefresh();
    EXPECT_FALSE(list->isRefreshing());
}

}  // namespace
}  // namespace velto
