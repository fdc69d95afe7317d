/*
 * Builds small widget windows, drives them through ScreenProbe by accessible name and role, and
 * compares what the probe reports with the widgets themselves. Form supplies a window with
 * visible, disabled, hidden and blank-named parts, and counts presses so that a click's effect can
 * be checked apart from the probe. Further tests cover a child that takes the mouse, a search with
 * no root, a list backed by a model, and waits on VirtualTime. Two tests expect a failure inside
 * the probe's call, so they wrap it and match part of its message.
 */
#include "screen_probe.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/timers.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// A small form: a field, a counting button, a disabled button, a hidden label and a button
// whose inner label is hidden from screen readers by a blank name.
struct Form {
    // The parts below are plain pointers: the layouts give them to this window, which deletes them
    // when the form goes.
    QWidget window;
    QLineEdit* name = new QLineEdit;
    QLabel* count = new QLabel("Pressed 0 times");
    QPushButton* press = new QPushButton("Press");
    QPushButton* off = new QPushButton("Off");
    QLabel* hidden = new QLabel("Secret");
    QLabel* innerPart = new QLabel("Inner");
    int presses = 0;

    Form() {
        auto* layout = new QVBoxLayout(&window);
        name->setAccessibleName("Your name");
        off->setEnabled(false);
        hidden->hide();
        innerPart->setAccessibleName(" ");
        auto* frame = new QWidget;
        (new QVBoxLayout(frame))->addWidget(innerPart);
        for (QWidget* part : {static_cast<QWidget*>(name), static_cast<QWidget*>(count), static_cast<QWidget*>(press),
                              static_cast<QWidget*>(off), static_cast<QWidget*>(hidden), frame}) {
            layout->addWidget(part);
        }
        QObject::connect(press, &QPushButton::clicked, [this] { count->setText(QString("Pressed %1 times").arg(++presses)); });
        // Counts into the same total as Press, so a click that got through to the disabled button
        // would make it 2.
        QObject::connect(off, &QPushButton::clicked, [this] { ++presses; });
        window.show();
    }
};

}  // namespace

TEST(ScreenProbe, FindsPressesTypesAndReadsWhatAMemberSees) {
    Form form;
    ScreenProbe probe(&form.window);

    EXPECT_EQ(probe.widget("Press", QAccessible::Button), form.press);
    EXPECT_EQ(probe.find("Press", QAccessible::StaticText), nullptr) << "the role narrows the search";
    EXPECT_EQ(probe.find("Secret"), nullptr) << "hidden";
    EXPECT_EQ(probe.find("Inner"), nullptr) << "a part with a blank name is not announced";
    EXPECT_FALSE(probe.shows("Secret"));

    EXPECT_TRUE(probe.click("Press"));
    EXPECT_TRUE(probe.shows("Pressed 1 times"));
    probe.click("Off");
    EXPECT_EQ(form.presses, 1) << "a disabled button takes no click";

    EXPECT_TRUE(probe.type("Your name", "Ada"));
    EXPECT_TRUE(form.name->hasFocus());
    EXPECT_EQ(probe.value("Your name"), "Ada");
    EXPECT_TRUE(probe.shows("Ada"));
    // The field gives two entries, its name and then its typed value; the hidden label and the
    // blank-named one give none.
    EXPECT_EQ(probe.texts(), QStringList({"Your name", "Ada", "Pressed 1 times", "Press", "Off"}));

    QSignalSpy entered(form.name, &QLineEdit::returnPressed);
    probe.press(Qt::Key_Return);
    EXPECT_EQ(entered.count(), 1) << "keys go to the focused field";
}

// A control drawn by a child that takes the clicks itself, as the kit's gradient button is.
struct TapSurface : QWidget {
    int taps = 0;
    // Accepting the press keeps the mouse with this child, so the release is delivered here too
    // and can be counted.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent*) override { ++taps; }
};

TEST(ScreenProbe, AClickLandsOnTheChildUnderThePointerAsAMembersDoes) {
    QWidget window;
    auto* control = new QWidget;
    // The name is on the outer widget, so the probe finds that one while the click has to reach
    // the surface.
    control->setAccessibleName("Tap me");
    control->setMinimumSize(120, 40);
    auto* surface = new TapSurface;
    auto* inside = new QVBoxLayout(control);
    // Without margins the surface covers the whole control, leaving no edge where a click would
    // miss it.
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(surface);
    (new QVBoxLayout(&window))->addWidget(control);
    window.show();
    ScreenProbe probe(&window);
    EXPECT_TRUE(probe.click("Tap me"));
    EXPECT_EQ(surface->taps, 1);
}

TEST(ScreenProbe, AMissingControlFailsTheTestWithWhatWasShown) {
    Form form;
    ScreenProbe probe(&form.window);
    EXPECT_NONFATAL_FAILURE(probe.click("Log in"), "Button \"Press\"");
    // A control of this name exists, but it is a button, so the search for an editable one finds
    // nothing.
    EXPECT_NONFATAL_FAILURE(probe.type("Press", "x"), "no visible control named \"Press\" of role EditableText");
}

TEST(ScreenProbe, WithoutARootItSearchesEveryShownWindow) {
    Form first, second;
    second.press->setText("Second press");
    ScreenProbe probe;
    EXPECT_EQ(probe.widget("Second press"), second.press);
    second.window.hide();
    EXPECT_EQ(probe.find("Second press"), nullptr);
}

TEST(ScreenProbe, ReadsAndClicksTheRowsOfAListAsTheyAreNow) {
    QStringListModel model({"Ann", "Bob"});
    QListView view;
    view.setModel(&model);
    view.show();
    ScreenProbe probe(&view);
    EXPECT_TRUE(probe.shows("Bob"));

    // The rows go from Ann, Bob to Cy, Ann, Bob and then to Cy, Bob: still two rows, so an
    // unchanged count can't hide a stale answer.
    model.insertRows(0, 1);
    model.setData(model.index(0), "Cy");
    model.removeRows(1, 1);
    EXPECT_EQ(probe.texts(), QStringList({"Cy", "Bob"}));
    EXPECT_FALSE(probe.shows("Ann"));

    EXPECT_EQ(probe.widget("Bob"), &view) << "a row's widget is its view";
    EXPECT_TRUE(probe.click("Bob"));
    EXPECT_EQ(view.currentIndex().row(), 1);
}

TEST(ScreenProbe, WaitsOnTheVirtualClock) {
    VirtualTime time;
    QLabel label("Loading");
    label.show();
    ScreenProbe probe(&label);
    Timer later = Timer::singleShot(2s, [&] { label.setText("Welcome"); });

    const Timestamp start = time.now();
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows("Welcome"); }));
    const qint64 waitedMs = time.now().millis() - start.millis();
    EXPECT_GE(waitedMs, 2000);
    EXPECT_LT(waitedMs, 2100) << "stops soon after the condition holds";

    EXPECT_FALSE(probe.waitFor([] { return false; }, 300ms));
    // Still measured from the first start: if the first wait took 2010 ms, at least 2310 must have
    // passed here.
    EXPECT_GE(time.now().millis() - start.millis(), waitedMs + 300);
}

TEST(ScreenProbe, WaitingNeedsVirtualTime) {
    ScreenProbe probe;
    // Starts as true so that the last check proves waitFor() returned false.
    bool result = true;
    EXPECT_NONFATAL_FAILURE(result = probe.waitFor([] { return true; }), "VirtualTime");
    EXPECT_FALSE(result);
}
