// The sign-up pages: the form with its errors, both steps of the login-ID drill and the page
// after it; the account's passwords with their dialogs and the password generator.
#include "account/src/services/login_practice.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "account/src/ui/account_field.h"
#include "account/src/ui/account_password_prompt.h"
#include "account/src/ui/add_password_dialog.h"
#include "account/src/ui/after_sign_up_page.h"
#include "account/src/ui/login_id_drill_page.h"
#include "account/src/ui/password_generator_sheet.h"
#include "account/src/ui/passwords_page.h"
#include "account/src/ui/sign_up_page.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QPushButton>

using namespace velto;

namespace {

QWidget* signUpPage(QWidget* host) {
    return new SignUpPage(VeltoAccount::instance(), VeltoPins::instance(), LoginPractice::instance(), host);
}

// The form's own refusals, shown without asking the service.
void withErrors(QWidget* page) {
    // The cast is unchecked, so this step may only follow signUpPage in the table below.
    auto* form = static_cast<SignUpPage*>(page);
    // The values are picked to be faulty together: the handle repeats the name but for its
    // capitals, the password has five characters, and the e-mail address has no dot after the @.
    form->nameField()->setText("sunny.river42");
    form->handleField()->setText("Sunny.River42");
    form->passwordField()->setText("12345");
    form->emailField()->setText("sunny@example");
    // Pressed once, after the four fields are filled, so the errors come from a single try.
    form->signUpButton()->click();
}

// The handle given here is the one drillSecondStep types as a right answer; change both together.
QWidget* drillPage(QWidget* host) { return new LoginIdDrillPage("sunny.river42", "correct horse", VeltoAccount::instance(), host); }

// Two rows typed right, the third wrong.
void drillTyped(QWidget* page) {
    auto* drill = static_cast<LoginIdDrillPage*>(page);
    for (int i = 0; i < 2; ++i) {
        // In this step the main entry takes the login number, and a row counts as answered when
        // its own OK button is clicked, not when text is set.
        drill->mainEntry(i)->controller()->setText("0");
        drill->okButton(i)->click();
    }
    drill->mainEntry(2)->controller()->setText("17");
    drill->okButton(2)->click();
}

// The first step done; in the second, a row typed right and a wrong login number.
void drillSecondStep(QWidget* page) {
    auto* drill = static_cast<LoginIdDrillPage*>(page);
    // The five rows of the first step must all be right before the next button is pressed; one
    // wrong row would leave the drill in step one.
    for (int i = 0; i < 5; ++i) {
        drill->mainEntry(i)->controller()->setText("0");
        drill->okButton(i)->click();
    }
    drill->nextButton()->click();
    drill->numberEntry(0)->controller()->setText("0");
    // The same accessor now takes the handle: in the second step a row has a separate entry for
    // the number, which in the first step went into the main entry.
    drill->mainEntry(0)->controller()->setText("sunny.river42");
    drill->okButton(0)->click();
    // Only the number is typed in this row, and it is 9 where the row above took 0, so the error
    // shown is about the number.
    drill->numberEntry(1)->controller()->setText("9");
    drill->okButton(1)->click();
}

// With its "Show my QR code", as start-up wires it.
QWidget* afterSignUpPage(QWidget* host) {
    // The hook is in place only until this function returns, and then the earlier hooks come back.
    // The page is built within that time, so it sees the hook in its constructor, and other pages
    // are not affected.
    ScopedRestore withQrCode(AfterSignUpPage::hooks, [](auto& hooks) { hooks.showMyPinQr = [](QWidget*) {}; });
    return new AfterSignUpPage(VeltoPins::instance(), host);
}

// Times are counted back from a fixed day and not from today, so the pictures stay the same from
// run to run. A larger daysAgo gives an older password.
AccountPassword samplePassword(qint64 id, std::optional<QString> hint, int daysAgo, bool changed) {
    AccountPassword password;
    password.id = id;
    password.hint = std::move(hint);
    password.createdAt = QDateTime(QDate(2026, 3, 5), QTime(14, 2)).addDays(-daysAgo);
    password.createdIp = "203.0.113.7";
    // Without a change the two updated fields keep their defaults, which is how a password that
    // was never changed is told apart.
    if (changed) {
        password.updatedAt = QDateTime(QDate(2026, 11, 20), QTime(9, 41));
        password.updatedIp = "198.51.100.23";
    }
    return password;
}

QWidget* passwordsPage(QWidget* host) {
    // The data is handed over ready-made, so the page has nothing to fetch. The three rows cover
    // no hint, a hint with a later change, and a hint without one; a new device must give two of
    // the three.
    PasswordsPage::Loaded loaded{
        {samplePassword(1, std::nullopt, 500, false), samplePassword(2, "the blue bike", 40, true),
         samplePassword(3, "grandma's street", 10, false)},
        SecuritySettings{.newDevicePasswords = 2, .rulesAvailable = true}};
    return new PasswordsPage(VeltoAccount::instance(), loaded, host);
}

// The smallest list, one password without a hint, together with the default settings.
QWidget* onePasswordPage(QWidget* host) {
    return new PasswordsPage(VeltoAccount::instance(),
                             PasswordsPage::Loaded{{samplePassword(1, std::nullopt, 3, false)}, SecuritySettings{}}, host);
}

// Nobody answers the dialog here, so its task is handed to the gallery and not waited for; waiting
// would never end.
void openGenerator(QWidget* page) { gallery::opening(showPasswordGenerator(page)); }

void openAddPassword(QWidget* page) {
    gallery::opening(veltoDialog(page, {.builder = [](QWidget* parent) -> QWidget* {
                                            auto* dialog = new AddPasswordDialog(VeltoAccount::instance(), parent);
                                            // The fields are filled before the builder returns, so
                                            // the dialog is already complete when it is first
                                            // shown. Both passwords match, so no mismatch is in
                                            // the picture.
                                            dialog->passwordField()->setText("correct horse");
                                            dialog->againField()->setText("correct horse");
                                            dialog->hintField()->setText("the song");
                                            return dialog;
                                        }}));
}

void openAccountPassword(QWidget* page) {
    gallery::opening(askAccountPassword(
        page, VeltoAccount::instance(),
        {.confirmLabel = "Change",
                  .title = "Passwords for a new device",
                  .words = "Type your Velto One password to change what a new device must give to log in."}));
}

}  // namespace

// These join the "account" group that the gate's pages use too, so names must differ across both
// tables. Four entries start from passwordsPage, three of them only to have a page beneath a
// dialog.
[[maybe_unused]] const bool accountSignUpPages = gallery::addPages("account", {
    {"sign-up-form", signUpPage, gallery::windowHeight},
    {"sign-up-errors", signUpPage, gallery::windowHeight, withErrors},
    {"drill-step-1", drillPage, gallery::windowHeight, drillTyped},
    {"drill-step-2", drillPage, gallery::windowHeight, drillSecondStep},
    {"after-sign-up", afterSignUpPage, gallery::windowHeight},
    {"passwords", passwordsPage, gallery::windowHeight},
    {"passwords-one", onePasswordPage, gallery::windowHeight},
    {"passwords-add", passwordsPage, gallery::windowHeight, openAddPassword},
    {"passwords-account-password", passwordsPage, gallery::windowHeight, openAccountPassword},
    {"password-generator", passwordsPage, gallery::windowHeight, openGenerator},
});
