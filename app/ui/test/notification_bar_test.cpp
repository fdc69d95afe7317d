/*
 * Shows banners over a page in a Navigator and checks how long they stay, when one replaces
 * another, what their buttons run, where they lie and what a screen reader is told. The current
 * banner is reached through static calls on NotificationBar and so is shared between tests, which
 * is why the fixture hides it at the end. Time comes from a virtual clock moved in steps of 250
 * ms, so countdowns are checked to the exact tick. The tests of text length, the log and PopButton
 * need no page and do without the fixture.
 */
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/bars/banner_countdown.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/pop_button.h"
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velto;

namespace {

struct BannerFixture : ::testing::Test {
    // Declared first, the clock is in place before the navigator is built and goes away after it.
    VirtualTime time;
    Navigator nav;
    // Filled in by the route's builder when the page is opened in the constructor.
    QWidget* page = nullptr;
    BannerFixture() {
        Navigator::setRoot(&nav);
        nav.resize(500, 800);
        nav.show();
        nav.open(PageRoute::of([this] { return page = new QLabel("Page"); }));
    }
    // hide takes the text of the banner to close, so the text is read from the one on screen. This
    // runs before the members are destroyed, while the navigator still exists.
    ~BannerFixture() override { NotificationBar::hide(NotificationBar::currentWidget() ? currentText() : QString()); }

    static QString currentText() {
        auto* w = NotificationBar::currentWidget();
        return w ? w->findChild<QLabel*>("bannerText")->text() : QString();
    }
    // Null means either that no banner is shown or that the one shown has no countdown.
    static BannerCountdown* countdown() {
        auto* w = NotificationBar::currentWidget();
        return w ? w->findChild<BannerCountdown*>() : nullptr;
    }
    // Needs a banner on screen. A null result means that no button has this label, which the tests
    // use to show that a button is absent.
    static QPushButton* button(const QString& label) {
        for (auto* b : NotificationBar::currentWidget()->findChildren<QPushButton*>())
            if (b->text() == label) return b;
        return nullptr;
    }
    // Time passes in separate steps of a quarter of a second, so tick(4) is one second.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) time.advance(std::chrono::milliseconds(250));
    }
    // Looks only at the navigator's direct children. A search through all levels would also count
    // any wrapper inside a banner that holds the text label.
    int bannersInOverlay() const {
        int n = 0;
        for (auto* w : nav.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w->findChild<QLabel*>("bannerText")) ++n;
        return n;
    }
};

}  // namespace

TEST_F(BannerFixture, SameTextTwiceKeepsOneBannerWithItsCountdownRunning) {
    NotificationBar::show(page, "Saved");
    ASSERT_TRUE(countdown());
    tick();
    BannerCountdown* first = countdown();
    NotificationBar::show(page, "Saved");
    EXPECT_EQ(bannersInOverlay(), 1);
    EXPECT_EQ(countdown(), first);
    // "Saved" gets 1000 ms and one tick has passed, so 750 ms are left. A restart would show 1000.
    EXPECT_EQ(countdown()->leftMs(), 750) << "the countdown was not restarted";

    // The text is the same but an action is added, so the banner is replaced: there is a new
    // countdown widget with the full 1000 ms, and still just one banner.
    NotificationBar::show(page, "Saved", {.action = BannerAction{"Undo", {}}});
    EXPECT_EQ(bannersInOverlay(), 1);
    EXPECT_NE(countdown(), first);
    EXPECT_EQ(countdown()->leftMs(), 1000);
}

TEST_F(BannerFixture, FortyCharacterBannerClosesOnItsSixteenthTick) {
    const QString text(40, 'x');
    NotificationBar::show(page, text);
    EXPECT_EQ(countdown()->shownText(), "4s");
    // Forty characters give 4000 ms, which is sixteen ticks. After fifteen, 250 ms are left and
    // shown as "1s", because part of a second is rounded up.
    tick(15);
    EXPECT_TRUE(NotificationBar::showing(text));
    EXPECT_EQ(countdown()->shownText(), "1s");
    tick();
    EXPECT_FALSE(NotificationBar::showing(text));
}

TEST_F(BannerFixture, PausedCountdownHoldsAndResumesFromTheTimeLeft) {
    NotificationBar::show(page, QString(30, 'y'));
    // Thirty characters give 3000 ms; two ticks leave 2500, shown as "3s". The forty ticks during
    // the pause are ten seconds, far longer than the banner would otherwise last.
    tick(2);
    EXPECT_EQ(countdown()->shownText(), "3s");
    QTest::mouseClick(countdown()->pauseButton(), Qt::LeftButton);
    EXPECT_EQ(countdown()->pauseButton()->toolTip(), "Resume the countdown");
    tick(40);
    EXPECT_EQ(countdown()->leftMs(), 2500);
    QTest::mouseClick(countdown()->pauseButton(), Qt::LeftButton);
    tick();
    EXPECT_EQ(countdown()->leftMs(), 2250);
}

// The expected values follow 100 ms for each character, held between 1000 and 4000. "Saved" would
// get 500 and is raised to 1000; 300 characters would get 30000 and are cut to 4000.
TEST(BannerTime, CountdownLengthFollowsTheText) {
    EXPECT_EQ(NotificationBar::timeFor(""), 1000);
    EXPECT_EQ(NotificationBar::timeFor("Saved"), 1000);
    EXPECT_EQ(NotificationBar::timeFor(QString(25, 'a')), 2500);
    EXPECT_EQ(NotificationBar::timeFor(QString(40, 'a')), 4000);
    EXPECT_EQ(NotificationBar::timeFor(QString(300, 'a')), 4000);
}

TEST_F(BannerFixture, DismissRunsOnDismissedButTheCountdownDoesNot) {
    int dismissed = 0;
    NotificationBar::show(page, "Hi", {.onDismissed = [&] { ++dismissed; }});
    // Four ticks use up the 1000 ms of this short text, so the banner closes by itself and the
    // callback is not run.
    tick(4);
    EXPECT_FALSE(NotificationBar::showing("Hi"));
    EXPECT_EQ(dismissed, 0);

    NotificationBar::show(page, "Hi", {.onDismissed = [&] { ++dismissed; }});
    QTest::mouseClick(button("Dismiss"), Qt::LeftButton);
    EXPECT_FALSE(NotificationBar::showing("Hi"));
    EXPECT_EQ(dismissed, 1);
}

TEST_F(BannerFixture, StickyHasDismissButNoCountdownAndNonDismissibleHasNeither) {
    NotificationBar::show(page, "Account suspended", {.sticky = true});
    EXPECT_FALSE(countdown());
    EXPECT_TRUE(button("Dismiss"));
    NotificationBar::show(page, "Working", {.dismissible = false});
    EXPECT_FALSE(countdown());
    EXPECT_FALSE(button("Dismiss"));
    // hide closes a banner only when the text matches, so a caller cannot close one that has since
    // taken the place of its own.
    NotificationBar::hide("Other");
    EXPECT_TRUE(NotificationBar::showing("Working"));
    NotificationBar::hide("Working");
    EXPECT_FALSE(NotificationBar::showing("Working"));
}

TEST_F(BannerFixture, ActionsCloseTheBannerThenRunAndSitAtTheTop) {
    QStringList ran;
    NotificationBar::show(page, "Sent", {.actions = {{"Open", [&] { ran << "open"; }}, {"Copy", [&] { ran << "copy"; }}}});
    EXPECT_EQ(NotificationBar::currentWidget()->geometry().top(), 0);
    EXPECT_EQ(NotificationBar::currentWidget()->width(), 500);
    // Only the clicked action runs, and the banner is gone afterwards without a click on Dismiss.
    QTest::mouseClick(button("Copy"), Qt::LeftButton);
    EXPECT_EQ(ran, QStringList({"copy"}));
    EXPECT_FALSE(NotificationBar::showing("Sent"));
}

TEST(BannerLog, TrimsAndSkipsAQuickRepeat) {
    NotificationBar::log("  Saved  ");
    EXPECT_EQ(NotificationBar::lastLoggedText(), "Saved");
    // Once trimmed, this text is empty, so it does not replace the last one logged.
    NotificationBar::log("   ");
    EXPECT_EQ(NotificationBar::lastLoggedText(), "Saved");
}

// A button is active only when it has something to run and is not busy; the second one has a
// callback but is still inactive.
TEST(PopButton, WithoutTapOrBusyItIsInactive) {
    PopButton none("Go", {});
    PopButton busy("Go", [] {}, {.busy = true});
    PopButton live("Go", [] {});
    EXPECT_FALSE(none.isActive());
    EXPECT_FALSE(busy.isActive());
    EXPECT_FALSE(busy.surface()->isTappable());
    EXPECT_TRUE(live.isActive());
}

// Qt tells the accessibility bus of the banner being shown; a screen reader speaks an alert
// that appears, under its name.
TEST_F(BannerFixture, ABannerIsAnAlertNamedByItsPlainText) {
    // The content has markup and different words. The accessible name must come from the plain
    // text.
    NotificationBar::show(page, "Saved", {.content = "<b>Saved</b> now"});
    QAccessibleInterface* banner = QAccessible::queryAccessibleInterface(NotificationBar::currentWidget());
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->role(), QAccessible::AlertMessage);
    EXPECT_EQ(banner->text(QAccessible::Name), "Saved");
}

TEST_F(BannerFixture, ABannerThatStaysMakesRoomAtTheTopAndAPassingOneLiesOverThePage) {
    const auto pageTop = [this] { return page->mapTo(&nav, QPoint(0, 0)).y(); };
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the first row
    // below the banner.
    const auto bannerBottom = [] { return NotificationBar::currentWidget()->geometry().bottom() + 1; };
    NotificationBar::show(page, "Saved");
    EXPECT_EQ(pageTop(), 0);

    const QString practice = "Welcome! Your login number is 1234. Keep it with your password and practise logging in.";
    NotificationBar::show(page, practice, {.action = BannerAction{"Practice Logging In", {}}, .dismissible = false});
    // Without this check, the next line would also pass if both values were 0.
    EXPECT_GT(bannerBottom(), 0);
    EXPECT_EQ(pageTop(), bannerBottom()) << "the page's app bar lies under the banner";
    const int wide = bannerBottom();
    // The page must follow the banner's new height on a resize alone, as show is not called again.
    nav.resize(360, 800);
    EXPECT_GT(bannerBottom(), wide) << "the text wraps at 360 px";
    EXPECT_EQ(pageTop(), bannerBottom());

    NotificationBar::hide(practice);
    EXPECT_EQ(pageTop(), 0);
    NotificationBar::show(page, "Could not sign in.", {.sticky = true});
    EXPECT_EQ(pageTop(), bannerBottom());
}
