#include "toolkit_core/src/app_lifecycle.h"

#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace velto;

namespace {

// Runs every event already queued (deferred callbacks included), without waiting for time.
void drainEvents() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace

TEST(AppLifecycle, FollowsQtApplicationStates) {
    AppLifecycle lifecycle;
    std::vector<AppLifecycleState> heard;
    lifecycle.addListener([&](AppLifecycleState state) { heard.push_back(state); });
    EXPECT_FALSE(lifecycle.hasState());

    const std::pair<Qt::ApplicationState, AppLifecycleState> cases[] = {
        {Qt::ApplicationActive, AppLifecycleState::resumed},
        {Qt::ApplicationInactive, AppLifecycleState::inactive},
        {Qt::ApplicationHidden, AppLifecycleState::hidden},
        {Qt::ApplicationSuspended, AppLifecycleState::paused},
    };
    std::vector<AppLifecycleState> expected;
    for (const auto& [qt, ours] : cases) {
        emit qGuiApp->applicationStateChanged(qt);
        EXPECT_EQ(lifecycle.state(), ours);
        expected.push_back(ours);
    }
    EXPECT_EQ(heard, expected);
}

TEST(AppLifecycle, ListenersHearChangesUntilRemovedByHandleOrContext) {
    AppLifecycle lifecycle;
    int plain = 0, byContext = 0, once = 0;
    const auto handle = lifecycle.addListener([&](AppLifecycleState) { ++plain; });
    auto context = std::make_unique<QObject>();
    lifecycle.addListener(context.get(), [&](AppLifecycleState) { ++byContext; });
    AppLifecycle::ListenerHandle self = 0;
    self = lifecycle.addListener([&](AppLifecycleState) {
        ++once;
        lifecycle.removeListener(self);
    });

    lifecycle.setState(AppLifecycleState::resumed);
    lifecycle.setState(AppLifecycleState::resumed);  // no change: nobody is told
    EXPECT_EQ(std::tuple(plain, byContext, once), std::tuple(1, 1, 1));

    context.reset();
    lifecycle.setState(AppLifecycleState::hidden);
    EXPECT_EQ(std::tuple(plain, byContext, once), std::tuple(2, 1, 1));

    lifecycle.removeListener(handle);
    lifecycle.setState(AppLifecycleState::detached);
    EXPECT_EQ(plain, 2);
    EXPECT_EQ(lifecycle.state(), AppLifecycleState::detached);

    lifecycle.clearState();
    EXPECT_FALSE(lifecycle.hasState());
    EXPECT_EQ(lifecycle.state(), std::nullopt);
}

TEST(AppLifecycle, BindingExistsAndAViewOnceAWindowIsShown) {
    EXPECT_TRUE(AppLifecycle::hasBinding());
    ASSERT_FALSE(AppLifecycle::hasView());
    {
        QWidget window;
        window.show();
        EXPECT_TRUE(AppLifecycle::hasView());
    }
    EXPECT_FALSE(AppLifecycle::hasView());
}

TEST(AppLifecycle, AfterFirstFrameRunsOnceTheMainWindowIsPainted) {
    AppLifecycle lifecycle;
    int early = 0;
    lifecycle.afterFirstFrame([&] { ++early; });
    drainEvents();
    EXPECT_EQ(early, 0);

    // A popup that shows first is not the main window; its frame does not count.
    QMenu popup;
    popup.addAction("x");
    popup.popup(QPoint(0, 0));
    drainEvents();
    EXPECT_FALSE(lifecycle.firstFrameDone());
    popup.hide();

    QWidget window;
    window.resize(200, 100);
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return early > 0; }));
    EXPECT_TRUE(lifecycle.firstFrameDone());

    window.update();
    drainEvents();
    EXPECT_EQ(early, 1);

    int late = 0;
    lifecycle.afterFirstFrame([&] { ++late; });
    EXPECT_EQ(late, 0);  // deferred to the event loop, never run inside the call
    drainEvents();
    EXPECT_EQ(late, 1);

    // Made while the main window is already on screen: its first frame has been.
    AppLifecycle made;
    EXPECT_TRUE(made.firstFrameDone());
}

TEST(AppLifecycle, TestHookMarksTheFirstFrame) {
    AppLifecycle lifecycle;
    int runs = 0;
    lifecycle.afterFirstFrame([&] { ++runs; });
    lifecycle.afterFirstFrame([&] { runs += 10; });
    lifecycle.markFirstFrameForTest();
    EXPECT_EQ(runs, 0);
    drainEvents();
    EXPECT_EQ(runs, 11);
    lifecycle.markFirstFrameForTest();
    drainEvents();
    EXPECT_EQ(runs, 11);
}
