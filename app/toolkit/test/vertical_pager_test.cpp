// The vertical pager alone: keys, the wheel, drags and the pull past the top, jumps, and pages
// that follow their keys when the list changes.
#include "toolkit/src/ui/vertical_pager.h"

#include "toolkit/src/animations.h"
#include "toolkit_core/src/clock.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// The page height that the distances below are measured against: a quarter of it is 100 pixels, a
// fifth is 80.
constexpr int kHigh = 400;

class PagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The builder looks up the key through the fixture's own pointer, so a page can be built
        // only once that pointer is assigned; the keys are set after that. The key becomes the
        // label's text, which is how shown() tells pages apart.
        pager = std::make_unique<VerticalPager>([this](int index, QWidget* parent) -> QWidget* {
            ++built;
            return new QLabel(pager->keys().at(index), parent);
        });
        pager->setKeys({"a", "b", "c", "d", "e", "f", "g"});
        pager->setOnRefresh([this] { ++refreshed; });
        pager->resize(300, kHigh);
        pager->show();
        // Attached last, so a signal sent during the set-up is not in the record.
        settled = std::make_unique<QSignalSpy>(pager.get(), &VerticalPager::settled);
    }

    // Finds the page resting exactly at the top edge. Between two pages in mid-slide, or with no
    // pages, it gives an empty string, so callers let the slide's time pass first.
    QString shown() const {
        for (int i = 0; i < pager->count(); ++i)
            if (QWidget* page = pager->page(i); page && page->isVisible() && page->geometry().top() == 0)
                return static_cast<QLabel*>(page)->text();
        return {};
    }
    QList<int> settledAt() const {
        QList<int> at;
        for (const QList<QVariant>& call : *settled) at.append(call.at(0).toInt());
        return at;
    }
    // The buttons argument is what is still held after the event, which is why a release passes
    // none.
    void mouse(QEvent::Type type, int y, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(150, y), pager->mapToGlobal(QPointF(150, y)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(pager.get(), &event);
    }
    void drag(int from, int to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // A mouse wheel gives only an angle, 120 for a notch, while a touchpad gives pixels too; the
    // tests use both forms.
    void wheel(QPoint pixels, QPoint angle) {
        QWheelEvent event(QPointF(150, 150), pager->mapToGlobal(QPointF(150, 150)), pixels, angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pager.get(), &event);
    }

    // Declared before the pager so that it is destroyed after it: members go in reverse order, and
    // the pager's animations never outlive the clock they run on.
    VirtualTime time;
    std::unique_ptr<VerticalPager> pager;
    std::unique_ptr<QSignalSpy> settled;
    int built = 0;
    int refreshed = 0;
};

}  // namespace

TEST_F(PagerTest, KeysTurnPagesAndSettleOnlyWhereTheyRest) {
    EXPECT_EQ(shown(), "a");
    EXPECT_EQ(built, 1) << "only the page on screen is built";
    QTest::keyClick(pager.get(), Qt::Key_Down);
    EXPECT_EQ(pager->index(), 1);
    // The index moves as soon as the key is pressed; the signal waits for the slide to end.
    EXPECT_TRUE(settled->isEmpty()) << "still sliding";
    time.advance(300ms);
    EXPECT_EQ(settledAt(), QList<int>({1}));
    EXPECT_EQ(shown(), "b");

    // Flicking on before a slide ends rests once, on the last page reached.
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_Down, Qt::Key_PageDown}) {
        // Three keys from page 1 lead to page 4. The 50 ms between them is shorter than a slide,
        // so pages 2 and 3 are passed without a signal.
        QTest::keyClick(pager.get(), key);
        time.advance(50ms);
    }
    time.advance(300ms);
    EXPECT_EQ(settledAt(), QList<int>({1, 4}));
    EXPECT_EQ(shown(), "e");
    EXPECT_EQ(pager->page(0), nullptr) << "pages far behind are let go";
    QTest::keyClick(pager.get(), Qt::Key_PageUp);
    QTest::keyClick(pager.get(), Qt::Key_Up);
    time.advance(300ms);
    EXPECT_EQ(shown(), "c");

    pager->jumpTo(6);
    EXPECT_EQ(shown(), "g");
    EXPECT_EQ(settledAt(), QList<int>({1, 4, 2})) << "a jump is not a settle";
    QTest::keyClick(pager.get(), Qt::Key_Down);
    time.advance(300ms);
    EXPECT_EQ(pager->index(), 6) << "nothing after the last page";
    QTest::keyClick(pager.get(), Qt::Key_F5);
    EXPECT_EQ(refreshed, 1);
}

TEST_F(PagerTest, WheelAndTouchpadTurnAPageAtATime) {
    wheel({}, {0, -60});
    EXPECT_EQ(pager->index(), 0) << "half a notch";
    // The two halves add up to 120, one notch, and a negative angle goes forward.
    wheel({}, {0, -60});
    EXPECT_EQ(pager->index(), 1);
    wheel({}, {0, -120});
    EXPECT_EQ(pager->index(), 1) << "ignored while the page turns";
    time.advance(300ms);
    wheel({0, 30}, {0, 30});
    EXPECT_EQ(pager->index(), 1);
    // 30 and 60 make 90 pixels, past the 80 that turn a page of this height; the first 30 alone
    // were not enough.
    wheel({0, 60}, {0, 60});
    EXPECT_EQ(pager->index(), 0) << "a touchpad's pixels add up to a fifth of a page";
    time.advance(300ms);
    EXPECT_EQ(settledAt(), QList<int>({1, 0}));
}

TEST_F(PagerTest, DragsTurnFromAQuarterAndPullPastTheTopRefreshes) {
    // 50 pixels is under the quarter of 100, while the 150 of the next drag is over it. Dragging
    // up goes forward, dragging down goes back.
    drag(300, 250);
    time.advance(300ms);
    EXPECT_EQ(shown(), "a") << "a short drag springs back";
    EXPECT_TRUE(settled->isEmpty());
    drag(300, 150);
    time.advance(300ms);
    EXPECT_EQ(settledAt(), QList<int>({1}));
    drag(100, 250);
    time.advance(300ms);
    EXPECT_EQ(settledAt(), QList<int>({1, 0}));
    EXPECT_EQ(refreshed, 0);

    drag(50, 80);
    EXPECT_EQ(refreshed, 0) << "a small pull at the top";
    drag(50, 350);
    time.advance(300ms);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(shown(), "a");

    pager->jumpTo(6);
    drag(300, 50);
    time.advance(300ms);
    EXPECT_EQ(shown(), "g") << "nothing after the last page";
}

TEST_F(PagerTest, PagesFollowTheirKeys) {
    pager->jumpTo(2);
    // A guarded pointer, which turns null when the widget is deleted, so the test can tell a kept
    // page from a rebuilt one and later see it go.
    QPointer<QWidget> c = pager->page(2);
    ASSERT_TRUE(c);
    pager->setKeys({"new", "a", "b", "c", "d"});
    EXPECT_EQ(pager->page("c"), c.data()) << "the page keeps its widget in its new place";
    EXPECT_EQ(pager->index(), 2) << "the position stays; the owner jumps to follow a page";
    // With "new" in front, "c" has moved from 2 to 3 while the index stayed at 2, where "b" now
    // is.
    pager->jumpTo(3);
    EXPECT_EQ(shown(), "c");

    pager->setKeys({"a", "b"});
    // No event loop runs here, so a deletion that was put off has to be carried out by hand before
    // the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(c) << "a page whose key went is let go";
    // The index was 3, and with two keys left the last valid one is 1. An empty list leaves it at
    // 0 with no page.
    EXPECT_EQ(pager->index(), 1) << "pulled back to the last page";
    EXPECT_EQ(shown(), "b");
    pager->setKeys({});
    EXPECT_EQ(pager->index(), 0);
    EXPECT_EQ(shown(), "");
}
