// A page's task and the busy button bound to it; the route registry that opens pages by name.
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/dialog_route.h"
#include "toolkit/src/screen_settings.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace velto;

namespace {

// A page whose "Save" waits for an answer it is handed by the test.
struct WaitingPage : QWidget {
    // Shared so that a test can hold the Completion longer than the page lives; each finished run
    // puts a new one here.
    std::shared_ptr<Completion<int>> answer = std::make_shared<Completion<int>>();
    int runs = 0;
    int shown = 0;
    // Members are initialised in the order they are declared: bindBusy reads both save and task,
    // so binding has to come last.
    QPushButton* save = new QPushButton("Save", this);
    PageTask* task = new PageTask(this, "save", [this]() -> QCoro::Task<> {
        ++runs;
        auto waiting = answer->wait();  // named: see the g++ 12 note in tasks.h
        // Both lines after this await write to members of the page, so they may run only while it
        // exists; guarded ties the wait to this page.
        const int value = co_await guarded(this, std::move(waiting));
        shown = value;
        // Gives the next run its own Completion to wait on, so a test must read page.answer again
        // after every complete call.
        answer = std::make_shared<Completion<int>>();
    });
    BusyBinding* binding = bindBusy(save, task);
};

}  // namespace

TEST(BusyButton, OnePressIsOneRunAndTheButtonWaitsForIt) {
    WaitingPage page;
    page.show();
    QTest::mouseClick(page.save, Qt::LeftButton);
    EXPECT_EQ(page.runs, 1);
    EXPECT_FALSE(page.save->isEnabled());
    // Presses while it runs start nothing: the button is disabled and the task refuses.
    QTest::mouseClick(page.save, Qt::LeftButton);
    // A disabled button swallows mouse clicks, so the signal is emitted by hand to reach the task
    // itself; runs stays at 1 because the task turns it down.
    emit page.save->clicked();
    EXPECT_EQ(page.runs, 1);

    // No event loop runs between this call and the checks: complete resumes the waiting body
    // before it returns.
    page.answer->complete(7);
    EXPECT_EQ(page.shown, 7);
    EXPECT_TRUE(page.save->isEnabled());
    QTest::mouseClick(page.save, Qt::LeftButton);
    EXPECT_EQ(page.runs, 2);
}

TEST(BusyButton, StaysDisabledWhileThePageForbidsItEvenAfterARun) {
    WaitingPage page;
    page.save->click();
    // The button needs two things at once, no run in progress and permission. Here permission goes
    // during the run, so the end of the run alone must not enable it.
    page.binding->setAllowed(false);
    page.answer->complete(1);
    EXPECT_FALSE(page.save->isEnabled());
    page.binding->setAllowed(true);
    EXPECT_TRUE(page.save->isEnabled());
}

TEST(PageTask, AFailureIsOneDebugLineAndTheTaskCanRunAgain) {
    DebugLineCapture lines;
    QObject page;
    int runs = 0;
    // Declared after page and runs, so it is destroyed before both; the body holds a reference to
    // runs.
    PageTask task(&page, "load", [&]() -> QCoro::Task<> {
        ++runs;
        throw std::runtime_error("refused");
        // Never reached, but it makes the lambda a coroutine. Without it the throw would leave a
        // plain function call instead of being kept in the returned task.
        co_return;
    });
    // The result says that a run began, not that it succeeded: the body has already thrown by the
    // time start returns true.
    EXPECT_TRUE(task.start());
    EXPECT_FALSE(task.isRunning());
    EXPECT_TRUE(task.start());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(lines.lines(), QStringList({"load: refused", "load: refused"}));
}

TEST(PageTask, APageClosedWhileItsTaskWaitsIsNeverTouched) {
    DebugLineCapture lines;
    auto page = std::make_unique<WaitingPage>();
    // This copy keeps the Completion alive once the page has dropped its own reference, so the
    // answer can still be given below.
    auto answer = page->answer;
    page->save->click();
    page.reset();
    // The answer arrives for a page that is gone: nothing after the await runs, nothing is logged.
    answer->complete(7);
    EXPECT_TRUE(lines.lines().isEmpty());
}

namespace {
struct RegistryTest : ::testing::Test {
    // Keeps registrations to one test: "friends" is added by some tests here and expected to be
    // absent in another, in whatever order they run.
    RouteRegistry::Scope scope;
    Navigator nav;
    RegistryTest() {
        nav.resize(400, 700);
        nav.show();
        // Home makes the depth 1, so an opened page gives 2 and a refused name leaves 1.
        nav.open(PageRoute::of([] { return new QLabel("Home"); }));
    }
};
}  // namespace

TEST_F(RegistryTest, OpensThePageRegisteredUnderTheNameWithItsArguments) {
    RouteRegistry::add("friends", [](const RouteSettings& settings, QWidget* parent) {
        return new QLabel("Friends of " + settings.arguments.toString(), parent);
    });
    std::optional<QVariant> closedWith;
    bool closed = false;
    // The captures live in the lambda object and not in the coroutine's frame, so the lambda is a
    // named variable that outlasts the wait for the page.
    auto opening = [&]() -> QCoro::Task<> {
        closedWith = co_await RouteRegistry::push(&nav, "friends", QString("Ada"));
        closed = true;
    };
    opening();
    ASSERT_EQ(nav.depth(), 2);
    // No page wrapper is set in this test, so the route's widget is the label itself.
    auto* page = qobject_cast<QLabel*>(nav.current()->widget());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text(), "Friends of Ada");
    EXPECT_EQ(nav.current()->settings().name, "friends");
    // The value passed to pop becomes the result of the awaited push, and the coroutine has
    // finished before pop returns.
    nav.pop(QString("done"));
    EXPECT_TRUE(closed);
    EXPECT_EQ(closedWith, QVariant(QString("done")));
}

TEST_F(RegistryTest, ANameWithoutABuilderOpensNothing) {
    EXPECT_FALSE(RouteRegistry::has("friends"));
    EXPECT_EQ(RouteRegistry::route("friends"), nullptr);
    EXPECT_EQ(RouteRegistry::make("friends"), nullptr);
    bool closed = false;
    auto opening = [&]() -> QCoro::Task<> {
        // An unknown name gives an empty result without waiting for anything, so closed is already
        // true when opening() returns.
        EXPECT_FALSE(co_await RouteRegistry::push(&nav, "friends"));
        closed = true;
    };
    opening();
    EXPECT_TRUE(closed);
    EXPECT_EQ(nav.depth(), 1);
}

// The navigator lays every page into its wrapper, however the page's route was made, and each
// page reads the wrapper's text scale from its first line on.
namespace {
// A page that keeps the text scale it read while it was being made.
struct ScaledLabel : QLabel {
    // The QLabel base is built with its parent before the settings are read. A page made without a
    // parent must find them too, as the first case below expects.
    explicit ScaledLabel(QWidget* parent = nullptr) : QLabel("page", parent), madeAt(ScreenSettings::of(this).textScale) {}
    double madeAt;
};
ScaledLabel* scaledPageIn(QWidget* route) {
    // ScaledLabel has no Q_OBJECT, so Qt's own casts cannot tell it from a QLabel; dynamic_cast
    // can. The route widget itself is not examined, only what lies inside it.
    for (QObject* child : route->findChildren<QObject*>())
        if (auto* page = dynamic_cast<ScaledLabel*>(child)) return page;
    return nullptr;
}
}  // namespace

TEST_F(RegistryTest, EveryPageIsLaidIntoTheNavigatorsWrapperOnceAndBuiltInItsSettings) {
    RouteRegistry::add("friends", [](const RouteSettings&, QWidget* parent) { return new ScaledLabel(parent); });
    QStringList frames;
    nav.setPageWrapper([&](const PageRoute& route, PageRoute::PageMaker page) {
        auto* frame = new QWidget;
        frame->setObjectName(route.isFullScreen() ? "full screen frame" : "frame");
        ScreenSettings larger;
        larger.textScale = 1.5;
        // Must come before page(frame) is called, because the page reads its text scale in its
        // constructor.
        ScreenSettings::provide(frame, larger);
        auto* layout = new QVBoxLayout(frame);
        layout->addWidget(page(frame));
        // One entry for each call of the wrapper, so a page framed twice would give a size of 2.
        frames << frame->objectName();
        return frame;
    });
    auto bare = PageRoute::of([] { return new ScaledLabel; });
    // This page asks for the wrapper itself while the navigator also wraps pages; the two together
    // must still make one frame.
    auto selfWrapped = PageRoute::of([] { return RouteRegistry::wrap([](QWidget* parent) { return new ScaledLabel(parent); }); });
    auto fullScreen = PageRoute::of([] { return new ScaledLabel; });
    fullScreen->setFullScreen(true);
    auto dialogPage = PageRoute::of([] { return new ScaledLabel; });
    dialogPage->setFullScreenDialog(true);
    struct Case {
        const char* what;
        std::unique_ptr<Route> route;
        const char* frame;
    };
    Case cases[] = {
        {"a page made without a parent", std::move(bare), "frame"},
        {"a page that lays itself into the wrapper", std::move(selfWrapped), "frame"},
        {"a registered page", RouteRegistry::route("friends"), "frame"},
        {"a full-screen page", std::move(fullScreen), "full screen frame"},
        {"a full-screen dialog's page", std::move(dialogPage), "full screen frame"},
    };
    // Taken by plain reference because each route is moved out of its case into the navigator.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        frames.clear();
        nav.open(std::move(c.route));
        QWidget* shown = nav.current()->widget();
        EXPECT_EQ(shown->objectName(), c.frame);
        EXPECT_EQ(frames.size(), 1) << "laid into the wrapper once";
        EXPECT_EQ(shown->parentWidget(), &nav);
        ScaledLabel* page = scaledPageIn(shown);
        ASSERT_NE(page, nullptr);
        EXPECT_DOUBLE_EQ(page->madeAt, 1.5);
        nav.pop();
    }

    frames.clear();
    nav.open(DialogRoute::make([] { return new QLabel("A question"); }));
    EXPECT_TRUE(frames.isEmpty()) << "a dialog is not a page";
    nav.pop();
    QWidget holder;
    // Made directly inside holder, which owns it, with no route and so no call of the wrapper.
    QWidget* inner = RouteRegistry::make("friends", {}, &holder);
    EXPECT_EQ(inner->parentWidget(), &holder) << "a page inside a page is not wrapped";
    EXPECT_TRUE(frames.isEmpty());
}
