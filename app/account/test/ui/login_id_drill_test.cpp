// The login-ID drill: how entries are judged, what a hidden value looks like, and the page's
// rows, errors and eye as a member meets them.
#include "account/src/services/velto_account.h"
#include "account/src/ui/login_id_drill.h"
#include "account/src/ui/login_id_drill_page.h"
#include "api_client/src/api_client.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/controls/velto_button.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velto {
namespace {

// Checks the drill's rules by themselves and then the page that applies them. The steps carry a
// value and a check for the entry; the page runs five rows on the number and then three on the
// handle, where the number must be given from memory too. The page tests work signed out, so the
// number is 0, and go through both steps in one long test because the second step opens when the
// first is done.
TEST(LoginIdDrill, JudgesEntriesAndHidesValuesByTheirLength) {
    // The number becomes text and the handle loses its outer spaces, so both are compared and
    // shown in that form.
    const auto steps = login_id_drill::steps(4711, "  Sunny.River42 ");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].value, "4711");
    EXPECT_EQ(steps[1].value, "Sunny.River42");
    struct Case {
        int step;
        QString entry;
        bool right;
    };
    // The number's check passes over spaces and dashes, so " 47-11 " is 4711. The handle's check
    // passes over case and outer spaces but wants every character, so the entry without the final
    // 2 is wrong.
    for (const Case& c : std::vector<Case>{{0, "4711", true},
                                           {0, " 47-11 ", true},
                                           {0, "4712", false},
                                           {0, "", false},
                                           {1, "sunny.river42", true},
                                           {1, "  SUNNY.RIVER42 ", true},
                                           {1, "sunny.river4", false}}) {
        EXPECT_EQ(steps[size_t(c.step)].check(c.entry), c.right) << c.step << " " << c.entry.toStdString();
    }
    EXPECT_EQ(login_id_drill::steps(0, "x")[0].value, "0");
    // The dots follow the length within 4 to 12: 3 characters give 4 dots, 7 give 7 and 20 give
    // 12. Very short and very long values therefore do not show their real length.
    EXPECT_EQ(login_id_drill::hidden("abc"), QString(4, QChar(0x2022)));
    EXPECT_EQ(login_id_drill::hidden("abcdefg"), QString(7, QChar(0x2022)));
    EXPECT_EQ(login_id_drill::hidden(QString(20, 'x')), QString(12, QChar(0x2022)));
}

// Opens the drill above a blank page, so that leaving it has somewhere to go. The navigator is
// declared after the account, so it and its pages are destroyed before the account they were
// given.
class DrillPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        nav.resize(520, 1400);
        nav.open(PageRoute::of([] { return new QWidget; }));
        nav.show();
        // Signed out: the number drilled is 0.
        nav.open(LoginIdDrillPage::route("Robin.K", "abc", account));
        drill = qobject_cast<LoginIdDrillPage*>(nav.current()->widget());
        ASSERT_NE(drill, nullptr);
        QCoreApplication::processEvents();
    }
    void TearDown() override { Deferred::drain(); }

    // Replaces the whole entry at once. The check of which typed characters get through uses real
    // key presses instead.
    void enter(TextField* field, const QString& text) { field->controller()->setText(text); }

    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    VeltoAccount account{prefs, secure, std::make_unique<ApiClient>(std::chrono::seconds(10))};
    Navigator nav;
    LoginIdDrillPage* drill = nullptr;
};

TEST_F(DrillPageTest, RowsGoInOrderAndTheSecondStepWantsTheNumberFromMemory) {
    ScreenProbe probe(&nav);
    EXPECT_TRUE(probe.shows("Your login number (step 1 of 2)"));
    EXPECT_EQ(drill->shownNumber(), "0");
    EXPECT_EQ(drill->shownPassword(), "abc");
    EXPECT_FALSE(drill->nextButton()->isEnabled());
    // A later row stays closed until the one before it is right.
    EXPECT_FALSE(drill->mainEntry(1)->isEnabled());

    // Typed letters never reach the number's check; a wrong number clears the entry.
    drill->mainEntry(0)->input()->setFocus();
    // The x is dropped and the 1 stays, which is a well-formed number but not the 0 that is
    // wanted.
    QTest::keyClicks(drill->mainEntry(0)->input(), "x1");
    EXPECT_EQ(drill->mainEntry(0)->controller()->text(), "1");
    drill->okButton(0)->click();
    EXPECT_EQ(drill->rowError(0), "That's not it. Your login number is 0.");
    EXPECT_EQ(drill->mainEntry(0)->controller()->text(), "");
    // The wrong entry was cleared, so pressing OK again meets an empty field and gives the other
    // message.
    drill->okButton(0)->click();
    EXPECT_EQ(drill->rowError(0), "Type your login number, then OK.");
    // Rows must be filled from the top, since a right answer is what opens the next one. The fifth
    // opens the way to the second step.
    for (int i = 0; i < 5; ++i) {
        enter(drill->mainEntry(i), "0");
        drill->okButton(i)->click();
    }
    EXPECT_EQ(drill->done(), 5);
    ASSERT_TRUE(drill->nextButton()->isEnabled());
    drill->nextButton()->click();

    EXPECT_TRUE(probe.shows("Your login handle (step 2 of 2)"));
    // The number is the single character 0, yet four dots stand for it.
    EXPECT_EQ(drill->shownNumber(), QString(4, QChar(0x2022))) << "hidden now";
    EXPECT_EQ(drill->shownHandle(), "Robin.K");
    EXPECT_EQ(drill->eyeButton()->accessibleName(), "Show your login number, handle and password");
    // The handle is right here but the number is empty. The number is judged first, so the error
    // belongs to its field.
    enter(drill->numberEntry(0), "");
    enter(drill->mainEntry(0), "robin.k");
    drill->okButton(0)->click();
    EXPECT_EQ(drill->rowError(0), "Type your login number first.");
    EXPECT_TRUE(drill->errorOnNumber());
    // Still the right handle, now behind a wrong number. Unlike in the first step, the message
    // does not give the number away, because it is meant to come from memory.
    enter(drill->numberEntry(0), "9");
    drill->okButton(0)->click();
    EXPECT_EQ(drill->rowError(0), "That's not your login number. Try again, or tap the eye to see it.");
    EXPECT_EQ(drill->done(), 0) << "a right handle behind a wrong number does not count";
    enter(drill->numberEntry(0), "0");
    // With the number right, the handle is judged, and the error moves from the number's field to
    // the main one.
    enter(drill->mainEntry(0), "robin");
    drill->okButton(0)->click();
    EXPECT_EQ(drill->rowError(0), "That's not it. Your login handle is Robin.K.");
    EXPECT_FALSE(drill->errorOnNumber());

    drill->eyeButton()->click();
    EXPECT_EQ(drill->shownNumber(), "0");
    EXPECT_EQ(drill->shownPassword(), "abc");
    EXPECT_EQ(drill->eyeButton()->accessibleName(), "Hide your login number, handle and password");
    // The handle was visible when this step began, but after showing and hiding it is dotted as
    // well: 7 dots for Robin.K and 4 for the three-letter password.
    drill->eyeButton()->click();
    EXPECT_EQ(drill->shownNumber(), QString(4, QChar(0x2022)));
    EXPECT_EQ(drill->shownHandle(), QString(7, QChar(0x2022)));
    EXPECT_EQ(drill->shownPassword(), QString(4, QChar(0x2022))) << "the eye hides all three";

    // Three right rows finish this step. The earlier misses on the first row do not count against
    // it, and case and outer spaces are passed over again.
    for (int i = 0; i < 3; ++i) {
        enter(drill->numberEntry(i), "0");
        enter(drill->mainEntry(i), " ROBIN.K ");
        drill->okButton(i)->click();
    }
    // Going back is refused even with all rows done. The page's own button is the way out, and it
    // leaves the blank page alone on the stack, hence a depth of 1.
    EXPECT_FALSE(nav.maybePop());
    EXPECT_EQ(nav.current()->widget(), drill);
    ASSERT_TRUE(probe.click("Next: a test login", QAccessible::Button));
    EXPECT_EQ(nav.depth(), 1);
}

}  // namespace
}  // namespace velto
