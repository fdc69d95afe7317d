/*
 * Drives four small chat widgets through what a member sees or does: the data-saver note, a log
 * card, the switch between touch pad and keyboard, and the day label. Most checks go by accessible
 * text through a ScreenProbe or the widget's own name, while the day label is also compared pixel
 * by pixel. The data-saver cases depend on process-wide hooks, which a scoped helper sets and puts
 * back.
 */
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/lines/small_chat_views.h"
#include "chat_ui/src/lines/velto_trackpad_switch.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "tests/support/screen_probe.h"
#include "toolkit_core/src/hooks.h"

#include <QContextMenuEvent>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// Sets the data-saver hooks for one test and puts them back.
struct DataSaverHooks {
    // An empty open function leaves the settings hook as it was, which is how a test gets a note
    // without "Change".
    DataSaverHooks(std::function<bool()> on, std::function<void(QWidget*)> open) {
        VeltoChatHooks::hooks.dataSaverOn = std::move(on);
        if (open) {
            VeltoChatHooks::hooks.openDataSaverSettings = [open](QWidget* context) -> QCoro::Task<> {
                open(context);
                co_return;
            };
        }
    }
    // Its initializer runs before the constructor's body, so it saves the hooks as they were
    // before the body changes them, and its destruction puts them back.
    ScopedRestore<VeltoChatHooks::Hooks> restore{VeltoChatHooks::hooks};
};

}  // namespace

TEST(DataSaverNote, ShowsOnlyWhileTheSaverIsOnAndOffersChangeWithItsHook) {
    {
        DataSaverHooks hooks([] { return false; }, {});
        QWidget page;
        auto* note = new DataSaverNote(Qt::black, &page);
        page.show();
        EXPECT_FALSE(note->isVisible());
    }
    QWidget host;
    host.show();
    {
        DataSaverHooks hooks([] { return true; }, {});
        auto* note = new DataSaverNote(Qt::black, &host);
        note->show();
        ScreenProbe probe(note);
        EXPECT_TRUE(probe.shows("Data saver: videos are kept small."));
        EXPECT_FALSE(probe.find("Change"));
        // Deleted while its hooks are still in place, so the host is empty again before the last
        // note, the one with "Change", is made.
        delete note;
    }
    int opened = 0;
    DataSaverHooks hooks([] { return true; }, [&](QWidget*) { ++opened; });
    auto* note = new DataSaverNote(Qt::black, &host);
    note->show();
    ScreenProbe probe(note);
    ASSERT_TRUE(probe.click("Change"));
    EXPECT_EQ(opened, 1);
}

TEST(LogLineCard, LongPressRunsEvenWhenFaded) {
    int pressed = 0;
    LogLineCard card("Signed in on Laptop", "Yesterday · Laptop", {}, true);
    QObject::connect(&card, &LogLineCard::longPressed, [&] { ++pressed; });
    card.resize(600, card.heightForWidth(600));
    card.show();
    // The context-menu event is sent straight to the card and stands for the long press. The point
    // lies 10 pixels from the right edge of the 600 wide card, so the press must count out there
    // too.
    QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(590, 10), card.mapToGlobal(QPoint(590, 10)));
    QApplication::sendEvent(&card, &press);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(card.accessibleName(), "Signed in on Laptop");
}

TEST(VeltoTrackpadSwitch, OpensThePadAndGivesTheBoxBackWithTheKeyboard) {
    VirtualTime time;
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    TextController text(QStringLiteral("Some words"));
    auto* field = new QLineEdit(&host);
    column->addWidget(field);
    // Shared between the test and the switch: a click on the switch changes it, and the test reads
    // the state from it.
    ValueNotifier<bool> shown(false);
    auto* pad = new VeltoTrackpadSwitch({.shown = &shown, .controller = &text, .field = field}, &host);
    column->addWidget(pad);
    host.show();
    ScreenProbe probe(&host);
    ASSERT_TRUE(probe.click("Touch pad"));
    EXPECT_TRUE(shown.value());
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Keyboard") != nullptr; }));
    EXPECT_FALSE(probe.find("Touch pad"));
    ASSERT_TRUE(probe.click("Keyboard"));
    EXPECT_FALSE(shown.value());
    // Part of the way back is deferred work; it is run here so that the button's label and the
    // focus can be checked at once.
    Deferred::drain();
    EXPECT_TRUE(probe.find("Touch pad"));
    // Asks the host and not the application, so the answer does not depend on the window being
    // active.
    EXPECT_EQ(host.focusWidget(), field);
}

TEST(ChatDayLabel, NamesTheDayInAPillAsTheChatDrawsItsDayRows) {
    VirtualTime time;
    // Today is taken from Clock, which the virtual time governs, and not from the system, so that
    // the test and the label agree on the day.
    const QDate today = Clock::nowLocal().date();
    QWidget page;
    page.resize(360, 200);
    auto* column = new QVBoxLayout(&page);
    auto* label = new ChatDayLabel(today, &page);
    auto* before = new ChatDayLabel(today.addDays(-1), &page);
    column->addWidget(label);
    column->addWidget(before);
    page.show();
    EXPECT_EQ(label->accessibleName(), QStringLiteral("Today"));
    EXPECT_EQ(before->accessibleName(), QStringLiteral("Yesterday"));
    // The pill in the theme's high surface container, centred, with room above and below it.
    const Theme& theme = Theme::of(label);
    const QColor pill = theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface);
    const QImage drawn = label->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2 - 6).rgb(), pill.rgb());
    // Two pixels below the top and, on the next line, four from the left the colour must differ:
    // the pill fills neither the height nor the width of its row.
    EXPECT_NE(drawn.pixelColor(drawn.width() / 2, 2).rgb(), pill.rgb());
    EXPECT_NE(drawn.pixelColor(4, drawn.height() / 2).rgb(), pill.rgb());
}
