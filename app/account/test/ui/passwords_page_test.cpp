// The account's passwords page, its dialogs and the generator sheet offscreen against the local
// test service: a forgotten password is deleted only once enough others are typed, and the
// typed ones go as proof in the order they were typed; typed passwords show and hide; adding
// checks both entries; the new-device choice asks for the account password first.
#include "account/src/services/security_api.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/account_field.h"
#include "account/src/ui/account_password_prompt.h"
#include "account/src/ui/add_password_dialog.h"
#include "account/src/ui/password_generator_sheet.h"
#include "account/src/ui/passwords_page.h"
#include "member_test_support.h"
#include "screen_probe.h"
#include "settle_calls.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"

#include <QApplication>
#include <QComboBox>
#include <algorithm>
#include <QLabel>
#include <QSlider>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <array>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::watch;

// Works through the passwords page, its dialogs, the generator sheet and the account password
// prompt by typing and clicking as a member would, and checks the exact requests that result. The
// page tests start with three passwords, two of them needed for a new device, and tell the cards
// apart by their hints and by which button comes first. Passwords typed correctly are remembered
// by the page and serve later as proof. The last fixture tests the prompt without the page. This
// helper gives the banner's text, or an empty one when no banner is up.
QString bannerText() {
    QWidget* banner = NotificationBar::currentWidget();
    if (!banner) return {};
    auto* label = banner->findChild<QLabel*>("bannerText");
    return label ? label->text() : QString();
}

// The three passwords get ids 1, 2 and 3 in the order they are made, and the tests rely on those
// ids in paths and in isTyped(). The probe is built on nav and so is declared after it.
class PasswordsPageTest : public testing_support::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        signUp("robin");  // its first password is "pw-robin", without a hint
        const QString token = account->account()->deviceToken;
        ASSERT_TRUE(finish(account->service().addPassword(token, QString("two"), "second-pw"))->done);
        ASSERT_TRUE(finish(account->service().addPassword(token, QString("three"), "third-pw"))->done);
        SecurityApi security(*account);
        // Asks for two passwords on a new device, which is where the "2 of 3" on the page and the
        // two proofs for a forgotten password come from.
        ASSERT_TRUE(finish(security.setNewDevicePasswords(2, "pw-robin"))->value.has_value());
        // Clears the set-up's own posts from the log, so that later counts and emptiness checks
        // see what the test caused.
        service.clearRequests();
        nav.resize(520, 1600);
        nav.open(PageRoute::of([this] { return page = new PasswordsPage(*account); }));
        nav.show();
        // The third card's hint appears once the list has been read, so the tests can click on
        // cards from their first line.
        ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Hint: three"); }));
    }
    void TearDown() override {
        // Calls still open are settled while the page, the account and the service are all alive;
        // deferred work and the base teardown follow.
        testing_support::answerEverything(service, time);
        Deferred::drain();
        SignedInTest::TearDown();
    }

    // Answers the "Type this password" question.
    void typePassword(const QString& text) {
        ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Type this password"); }));
        ASSERT_TRUE(probe.type("Password", text));
        ASSERT_TRUE(probe.click("Check", QAccessible::Button));
    }

    // Gives false when the switch is not on the page, so a caller's assert fails at that point
    // instead of crashing on a null widget.
    bool clickShowAll() {
        auto* toggle = qobject_cast<ToggleSwitch*>(probe.widget("Show the passwords you typed", QAccessible::CheckBox));
        if (!toggle) return false;
        QTest::mouseClick(toggle, Qt::LeftButton);
        return true;
    }

    VirtualTime time;
    Navigator nav;
    ScreenProbe probe{&nav};
    PasswordsPage* page = nullptr;
};

TEST_F(PasswordsPageTest, AForgottenPasswordGoesOnceEnoughOthersAreTypedWithThemAsProofInTypedOrder) {
    EXPECT_TRUE(probe.shows("2 of 3 passwords"));
    // The click lands on the first card, password 1, which is the one to be deleted. The two
    // proofs must therefore come from passwords 2 and 3.
    ASSERT_TRUE(probe.click("Delete it without typing it", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Type 2 of your other passwords first"); }));
    ASSERT_TRUE(probe.click("Type a password", QAccessible::Button));
    // The text is matched against all the passwords. It belongs to the third, so that card is
    // marked as typed and counts as the first of the two proofs.
    typePassword("third-pw");
    ASSERT_TRUE(probe.waitFor([&] { return page->isTyped(3); }));
    EXPECT_EQ(bannerText(), "That is right, but it is your password \"three\": it has its check mark now.");
    // The flow stops after one password, so the test has to press the delete button again to go
    // on.
    EXPECT_FALSE(probe.shows("Type this password")) << "one typed of two needed: nothing more is asked";

    ASSERT_TRUE(probe.click("Delete it without typing it", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Type 2 of your other passwords first"); }));
    ASSERT_TRUE(probe.click("Type a password", QAccessible::Button));
    // A wrong entry neither adds a proof nor loses the one already given, and no delete is sent.
    typePassword("wrong-pw");
    ASSERT_TRUE(probe.waitFor([&] { return bannerText() == "That is not one of your passwords."; }));
    EXPECT_TRUE(service.requestsTo("DELETE", "/api/user/passwords/1").isEmpty());

    ASSERT_TRUE(probe.click("Delete it without typing it", QAccessible::Button));
    ASSERT_TRUE(probe.click("Type a password", QAccessible::Button));
    // Together with the third password this makes two proofs, so the question whether to delete
    // follows directly.
    typePassword("second-pw");
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Delete this password?"); }));
    ASSERT_TRUE(probe.click("Delete", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return bannerText() == "Password deleted."; }));
    const auto deleted = service.requestsTo("DELETE", "/api/user/passwords/1");
    ASSERT_EQ(deleted.size(), 1);
    const Json body = Json::parse(deleted.first().body.toStdString());
    // The proofs go in the order they were typed, third before second, and not in the order of the
    // cards. The password being deleted was never typed, so the body has no "password" for it.
    EXPECT_EQ(body["known"], Json::array({"third-pw", "second-pw"}));
    EXPECT_FALSE(body.contains("password"));
    // Password 1 was the one card without a hint, so the words disappear when the new list is
    // shown. The typed marks must survive that reading.
    ASSERT_TRUE(probe.waitFor([&] { return !probe.shows("No hint"); })) << "the list is read again";
    EXPECT_TRUE(page->isTyped(2));
    EXPECT_TRUE(page->isTyped(3));
}

TEST_F(PasswordsPageTest, TypedPasswordsShowOneByOneOrAllAndHideAgain) {
    // The first card's eye comes first on the page, so this is password 1.
    ASSERT_TRUE(probe.click("Type it to show it", QAccessible::Button));
    typePassword("pw-robin");
    ASSERT_TRUE(probe.waitFor([&] { return page->isShowing(1); }));
    EXPECT_TRUE(probe.shows("pw-robin"));
    EXPECT_TRUE(probe.shows("Hide it"));

    // The first card is already typed and its pencil no longer carries this name, so the first
    // match is now the second card.
    ASSERT_TRUE(probe.click("Type it to edit it", QAccessible::Button));  // the second card's pencil
    typePassword("second-pw");
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Edit this password"); }));
    ASSERT_TRUE(probe.click("Cancel", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return !probe.shows("Edit this password"); }));
    EXPECT_TRUE(page->isTyped(2));
    // Typing a password to edit it marks it as typed but does not put it on the screen.
    EXPECT_FALSE(page->isShowing(2));

    ASSERT_TRUE(clickShowAll());
    ASSERT_TRUE(probe.waitFor([&] { return page->isShowing(2); }));
    // Password 1 was already showing by its own eye and must not be switched off by showing all.
    EXPECT_TRUE(page->isShowing(1));
    // With all shown, one eye hides only its own and turns the switch off.
    ASSERT_TRUE(probe.click("Hide it", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return !page->isShowing(1); }));
    EXPECT_TRUE(page->isShowing(2));
    EXPECT_FALSE(page->showsAll());
    // The switch went off with that eye, so this click turns it on again and the next one turns it
    // off.
    ASSERT_TRUE(clickShowAll());
    ASSERT_TRUE(probe.waitFor([&] { return page->showsAll(); }));
    ASSERT_TRUE(clickShowAll());
    ASSERT_TRUE(probe.waitFor([&] { return !page->showsAll(); }));
    EXPECT_FALSE(page->isShowing(1));
    EXPECT_FALSE(page->isShowing(2)) << "off hides those shown one by one too";
}

// Deletes a password that was typed, so it is its own proof and no others are asked for. It then
// edits the hint of the one that has become the first card.
TEST_F(PasswordsPageTest, ATypedPasswordIsDeletedFromItsEditDialogWithItselfAsProof) {
    ASSERT_TRUE(probe.click("Type it to edit it", QAccessible::Button));  // the first card's pencil
    typePassword("pw-robin");
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Edit this password"); }));
    ASSERT_TRUE(probe.click("Delete this password", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("It stops logging you in, on every device."); }));
    ASSERT_TRUE(probe.click("Delete", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return bannerText() == "Password deleted."; }));
    EXPECT_FALSE(probe.shows("Edit this password"));
    const auto deleted = service.requestsTo("DELETE", "/api/user/passwords/1");
    ASSERT_EQ(deleted.size(), 1);
    // The whole body is compared, so a list of other known passwords would fail here.
    EXPECT_EQ(Json::parse(deleted.first().body.toStdString()), Json({{"password", "pw-robin"}}));
    // The mark goes with the password. No patch may be sent either, since the dialog was closed by
    // deleting and not by saving.
    EXPECT_FALSE(page->isTyped(1));
    EXPECT_TRUE(service.requestsTo("PATCH", "/api/user/passwords/1").isEmpty());

    // Two are left: the dialog still offers to delete, and a saved hint goes with the typed proof.
    ASSERT_TRUE(probe.waitFor([&] { return !probe.shows("No hint"); }));
    ASSERT_TRUE(probe.click("Type it to edit it", QAccessible::Button));
    typePassword("second-pw");
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Edit this password"); }));
    EXPECT_TRUE(probe.shows("Delete this password"));
    // The dialog takes the focus (and selects its text) a moment after it shows; typed sooner,
    // the hint would be either replaced or added to.
    QWidget* hintField = probe.widget("Hint (only you see it)", QAccessible::EditableText);
    ASSERT_NE(hintField, nullptr);
    ASSERT_TRUE(probe.waitFor([&] { return QApplication::focusWidget() == hintField; }));
    // Typing adds to what is there, so "two" becomes "two again".
    ASSERT_TRUE(probe.type("Hint (only you see it)", " again"));
    ASSERT_TRUE(probe.click("Save", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return bannerText() == "Hint saved."; }));
    // The id is still 2 although the card has moved up to first place: deleting a password does
    // not renumber the others.
    const auto patched = service.requestsTo("PATCH", "/api/user/passwords/2");
    ASSERT_EQ(patched.size(), 1);
    EXPECT_EQ(Json::parse(patched.first().body.toStdString())["password"], "second-pw");
    EXPECT_EQ(Json::parse(patched.first().body.toStdString())["hint"], "two again");
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Hint: two again"); })) << "the list is read again";
}

// Tries the two local refusals first and shows that neither reaches the service, then adds a
// password whose outer spaces must arrive as typed.
TEST_F(PasswordsPageTest, AddingChecksBothEntriesAndSendsThePasswordUntrimmed) {
    ASSERT_TRUE(probe.click("Add a password", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Add a Velto One password"); }));
    // Five characters, one below the least allowed.
    ASSERT_TRUE(probe.type("New password", "12345"));
    ASSERT_TRUE(probe.click("Add", QAccessible::Button));
    EXPECT_TRUE(probe.shows("At least 6 characters."));
    // Adds to the first entry and makes it 123456, long enough, so the check that both are the
    // same gets its turn. The second entry differs in its last digit.
    ASSERT_TRUE(probe.type("New password", "6"));
    ASSERT_TRUE(probe.type("The same again", "123457"));
    ASSERT_TRUE(probe.click("Add", QAccessible::Button));
    EXPECT_TRUE(probe.shows("The two passwords are not the same."));
    EXPECT_TRUE(service.requestsTo("POST", "/api/user/passwords").isEmpty());

    auto* dialog = nav.findChild<AddPasswordDialog*>();
    ASSERT_NE(dialog, nullptr);
    // setText replaces the rejected entries, where typing would have added to them.
    dialog->passwordField()->setText(" spaced out ");
    dialog->againField()->setText(" spaced out ");
    ASSERT_TRUE(probe.type("Hint (optional, only you see it)", "  "));
    ASSERT_TRUE(probe.click("Add", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return bannerText() == "Password added."; }));
    const auto added = service.requestsTo("POST", "/api/user/passwords");
    ASSERT_EQ(added.size(), 1);
    const Json body = Json::parse(added.first().body.toStdString());
    EXPECT_EQ(body["password"], " spaced out ");
    // A hint of nothing but spaces is sent as null, so no blank hint is stored.
    EXPECT_TRUE(body["hint"].is_null());
    // The total goes from 3 to 4 while the number needed for a new device stays at 2.
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("2 of 4 passwords"); })) << "the list is read again";
}

TEST_F(PasswordsPageTest, TheNewDeviceChoiceAsksForTheAccountPasswordFirst) {
    // The box is found by its current choice, which serves as its accessible name.
    auto* box = qobject_cast<QComboBox*>(probe.widget("2 of 3 passwords", QAccessible::ComboBox));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "2 of 3 passwords");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);  // "3 of 3 passwords"
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Passwords for a new device"); }));
    // An empty entry is refused by the dialog itself. The count of checks further down shows that
    // it made no call.
    ASSERT_TRUE(probe.click("Change", QAccessible::Button));
    EXPECT_TRUE(probe.shows("Type your password."));
    // The trailing space is kept and sent, which makes the password wrong. Trimming it would let a
    // different password than the typed one pass.
    ASSERT_TRUE(probe.type("Your Velto One password", "pw-robin "));
    ASSERT_TRUE(probe.click("Change", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("That is not your password."); }));
    auto* dialog = nav.findChild<AccountPasswordDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->text(), "pw-robin ") << "what was typed stays, trailing space and all";
    // One check for the two presses so far, and no change sent: the setting waits until the
    // password has been confirmed.
    EXPECT_EQ(service.requestsTo("POST", "/api/user/passwords/check").size(), 1);
    EXPECT_TRUE(service.requestsTo("PUT", "/api/user/security").isEmpty());
    dialog->field()->setText("pw-robin");
    ASSERT_TRUE(probe.click("Change", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return bannerText() == "A new device needs 3 of your passwords."; }));
    // The confirmed password travels with the change, so the service gets the proof and the new
    // number in one request.
    const auto put = service.requestsTo("PUT", "/api/user/security");
    ASSERT_EQ(put.size(), 1);
    const Json body = Json::parse(put.first().body.toStdString());
    EXPECT_EQ(body["newDevicePasswords"], 3);
    EXPECT_EQ(body["password"], "pw-robin");
}

// Sets the switches and the length to several combinations and checks many draws of each, then
// closes the sheet once with a choice and once without.
TEST(PasswordGeneratorSheet, ItsSwitchesAndLengthShapeEveryDraw) {
    Navigator nav;
    nav.resize(480, 1000);
    nav.open(PageRoute::of([] { return new QWidget; }));
    nav.show();
    // The outcome is watched and not waited for, because the sheet stays open, and the task
    // unfinished, while the test works in it.
    auto chosen = watch(showPasswordGenerator(&nav));
    QCoreApplication::processEvents();
    auto* sheet = nav.findChild<PasswordGeneratorSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->password().size(), 20);

    const QString upper = QString::fromUtf16(password_classes::upper);
    const QString lower = QString::fromUtf16(password_classes::lower);
    const QString digits = QString::fromUtf16(password_classes::digits);
    const QString symbols = QString::fromUtf16(password_classes::symbols);
    // One setting of the sheet: the four switches in the order upper, lower, digits and symbols,
    // the length, and the classes the result must be made of.
    struct Case {
        std::array<bool, 4> on;
        int length;
        QList<QString> classes;  // each appears, nothing else does
    };
    // With all four switches off the draw falls back to upper, lower and digits. The switches
    // themselves stay off, which is checked before drawing.
    const std::vector<Case> cases{
        {{true, true, true, true}, 8, {upper, lower, digits, symbols}},
        {{false, false, true, false}, 20, {digits}},
        {{false, false, false, false}, 30, {upper, lower, digits}},
        {{true, false, false, true}, 64, {upper, symbols}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) {
            // A click toggles, and the switches still stand as the previous case left them, so
            // those already right are left alone.
            if (sheet->classSwitch(i)->isOn() != c.on[size_t(i)]) QTest::mouseClick(sheet->classSwitch(i), Qt::LeftButton);
        }
        sheet->slider()->setValue(c.length);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(sheet->classSwitch(i)->isOn(), c.on[size_t(i)]) << "switches stay as set";
        // One draw could contain all the classes by luck. A hundred of them, also at the short
        // length of 8, would be likely to show a class that is not guaranteed a place.
        for (int draw = 0; draw < 100; ++draw) {
            sheet->anotherButton()->click();
            const QString password = sheet->password();
            ASSERT_EQ(password.size(), c.length);
            for (const QString& kind : c.classes)
                EXPECT_TRUE(std::any_of(password.begin(), password.end(), [&](QChar ch) { return kind.contains(ch); }));
            // The check above asks for at least one character of each class; this one asks that no
            // character comes from outside them.
            EXPECT_TRUE(std::all_of(password.begin(), password.end(), [&](QChar ch) {
                return std::any_of(c.classes.begin(), c.classes.end(), [&](const QString& kind) { return kind.contains(ch); });
            })) << password.toStdString();
        }
    }
    // Taken before the sheet closes, to show that the returned password is the one on display and
    // not a new draw.
    const QString last = sheet->password();
    sheet->useButton()->click();
    ASSERT_TRUE(testing_support::waitUntil([&] { return chosen->done; }));
    // There are two layers: whether the task produced a value, and whether that value holds a
    // password.
    ASSERT_TRUE(chosen->value && chosen->value->has_value());
    EXPECT_EQ(**chosen->value, last);

    auto dismissed = watch(showPasswordGenerator(&nav));
    QCoreApplication::processEvents();
    // Leaving the sheet without choosing finishes the task with an empty optional, which a caller
    // can tell from a password.
    nav.pop();
    ASSERT_TRUE(testing_support::waitUntil([&] { return dismissed->done; }));
    EXPECT_EQ(*dismissed->value, std::nullopt);
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// Tests the prompt over a blank page, apart from the page that uses it. The hooks are static and
// shared by all accounts, so the saved copy puts them back when the fixture goes and a hook set
// here does not reach other tests.
class AccountPasswordPromptTest : public testing_support::SignedInTest {
    ScopedRestore<VeltoAccount::Hooks> veltoAccountHooks{VeltoAccount::hooks};
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        signUp("kim");
        nav.resize(480, 900);
        nav.open(PageRoute::of([] { return new QWidget; }));
        nav.show();
    }
    void TearDown() override {
        testing_support::answerEverything(service, time);
        Deferred::drain();
        SignedInTest::TearDown();
    }

    // Starts the prompt and returns at once with a handle to its outcome. failed is the text
    // handed to the failed-log-in hook on a wrong password; without it nothing is reported.
    std::shared_ptr<testing_support::Outcome<std::optional<QString>>> ask(std::optional<QString> failed) {
        return watch(askAccountPassword(&nav, *account, {.confirmLabel = "Change", .title = "Check", .words = "Type it.",
                                                         .failed = failed}));
    }

    VirtualTime time;
    Navigator nav;
    ScreenProbe probe{&nav};
};

TEST_F(AccountPasswordPromptTest, AWrongPasswordIsReportedAndARightOneUncheckedIsNotGivenOnCancel) {
    QStringList reported;
    VeltoAccount::hooks.onLogInFailed = [&](const QString& text) { reported.append(text); };
    auto asked = ask(QString("password prompt"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Type it."); }));
    ASSERT_TRUE(probe.type("Your Velto One password", "nope-nope"));
    ASSERT_TRUE(probe.click("Change", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("That is not your password."); }));
    // The hook gets the text given to ask(), not the password that was typed.
    EXPECT_EQ(reported, QStringList{"password prompt"});

    // The right password is put in but never checked, so cancelling must not hand it over.
    nav.findChild<AccountPasswordDialog*>()->field()->setText("pw-kim");
    ASSERT_TRUE(probe.click("Cancel", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return asked->done; }));
    EXPECT_EQ(*asked->value, std::nullopt) << "never a password the service did not confirm";

    auto dismissed = ask(std::nullopt);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Type it."); }));
    // Escape ends the prompt like Cancel does, with an empty result, so the task does not stay
    // open.
    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(probe.waitFor([&] { return dismissed->done; }));
    EXPECT_EQ(*dismissed->value, std::nullopt);
    // Still the one report from the wrong password: neither cancelling nor dismissing counts as a
    // failed try.
    EXPECT_EQ(reported.size(), 1);
}

}  // namespace
}  // namespace velto
