// The account gate's pages: loading the stored account, the welcome page of a signed-out
// member, the sign-in page at each of its steps (against an in-process test service, so each
// state is the one a real answer makes), the practice log-in, the recover page, the social
// buttons, the profile page's social links and the intruder-selfie card.
#include "account/src/services/velto_account.h"
#include "account/src/ui/account_welcome_page.h"
#include "account/src/ui/intruder_selfie_card.h"
#include "account/src/ui/intruder_selfies.h"
#include "account/src/ui/recover_page.h"
#include "account/src/ui/sign_in_page.h"
#include "account/src/ui/sign_in_taking_over.h"
#include "account/src/ui/social_button.h"
#include "account/src/ui/social_link_button.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "gallery.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "routes/account_book.h"
#include "screen_probe.h"
#include "test_service.h"
#include "toolkit/src/theme.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/page_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace velto;

namespace {

QWidget* loadingPage(QWidget* host) {
    auto* page = new PageFrame({}, host);
    page->showLoading("Velto One");
    return page;
}

// Takes the process-wide account and not one of SampleAccounts, so building this page does not
// start the test service.
QWidget* welcomePage(QWidget* host) {
    return new AccountWelcomePage(VeltoAccount::instance(),
                                  {"Velto One", "groups", "Sign up or log in to chat with friends."}, host);
}

// Waits on the real events of the local service (the gallery's clock stands still).
using gallery::spinUntil;

// What a page must have typed into it to log one member in. For a member with several passwords,
// this holds the first.
struct Login {
    QString number;
    QString handle;
    QString password;
};

// A local test service with the members the pages log in as, and two account clients: one
// signed out (the log-in pages) and one signed in (the practice). This device is registered to
// the practising member, so any other member's log-in meets the take-over question.
class SampleAccounts {
public:
    // Built at the first call, which returns only when both accounts are loaded and the practising
    // member is signed in. The object is never deleted, so pages may go on using its accounts
    // until the program ends. The constructor must not call get() itself, since the static would
    // still be in the middle of its initialisation.
    static SampleAccounts& get() {
        static auto* accounts = new SampleAccounts;
        return *accounts;
    }

    // The sign-in and recover pages share this one account, and the practice and social-link pages
    // share the other, so what one page does to its account is there for the next page that uses
    // it.
    VeltoAccount& signedOut() { return *signedOut_; }
    VeltoAccount& signedIn() { return *signedIn_; }
    Login newDevice, lockedOut, otherAccount, practising, recovering;

private:
    // The order matters: the service starts before make() asks for its address, and the members
    // are in the book before anyone signs in as one of them.
    SampleAccounts() {
        service_.start();
        // Three passwords on the account and three wanted from a new device, so a log-in goes
        // through "2 of 3" and "3 of 3".
        newDevice = add("robin", {"first-pw", "second-pw", "third-pw"}, 3);
        lockedOut = add("ada", {"ada-pw"});
        // The count of wrong tries is put straight at the limit, so the lockout page needs one
        // log-in and not a whole row of failed ones.
        AccountBook::of(service_)->byLogin("ada", {})->wrongTries = AccountBook::kWrongTriesBeforeLockout;
        otherAccount = add("kim", {"kim-pw"});
        practising = add("lee", {"lee-pw"});
        recovering = add("sam", {"sam-pw"});
        AccountBook::of(service_)->byLogin("sam", {})->recovery = {
            {"What was the name of your first pet?", "Rex"}, {"In which street did you grow up?", "Elm"},
            {"What was your first school?", "Oak Hill"}};
        signedOut_ = make(dir_.filePath("out.json"), outSecure_);
        signedIn_ = make(dir_.filePath("in.json"), inSecure_);
        bool done = false;
        // The captures live in the lambda object and not in the coroutine's frame, so the lambda
        // needs its name and must outlive the wait. Called as a temporary, it would leave the
        // resumed coroutine with a dangling this and done.
        auto signIn = [this, &done]() -> QCoro::Task<> {
            co_await signedIn_->signIn(practising.handle, practising.number, practising.password);
            done = true;
        };
        signIn();
        // The constructor is no coroutine and cannot co_await, so it runs events until the flag is
        // set. Without this wait the practice pages could open on an account that is not signed in
        // yet.
        spinUntil([&] { return done; });
    }

    // Writes the member straight into the service's book, with no sign-up request. Password ids
    // count from 1 in the order given, so robin's three get 1, 2 and 3. The list must not be
    // empty, because its first entry is returned as the password to log in with.
    Login add(const QString& handle, const QStringList& passwords, int newDevicePasswords = 1) {
        BookAccount& made = AccountBook::of(service_)->create();
        made.handle = handle;
        for (qsizetype i = 0; i < passwords.size(); ++i)
            made.passwords.append(BookPassword{i + 1, passwords[i], {}, AccountBook::nowText()});
        made.newDevicePasswords = newDevicePasswords;
        return {made.loginNumber, handle, passwords.first()};
    }

    // Each account gets its own preferences file and secure store, so signing in to one leaves the
    // other signed out. The Preferences sit behind pointers: when the vector grows for the second
    // account, the first one's object stays where it is.
    std::unique_ptr<VeltoAccount> make(const QString& path, MemorySecureStore& secure) {
        prefs_.push_back(std::make_unique<Preferences>(path));
        auto account = std::make_unique<VeltoAccount>(
            *prefs_.back(), secure, std::make_unique<ApiClient>(SharedHttp::client(), service_.baseUrl(), std::chrono::seconds(10)));
        bool loaded = false;
        auto load = [&]() -> QCoro::Task<> {
            co_await account->load();
            loaded = true;
        };
        load();
        // The coroutine refers to locals of this method, so the method may not return before
        // loaded is set.
        spinUntil([&] { return loaded; });
        return account;
    }

    // Members are constructed in the order they are declared and destroyed in reverse. The folder,
    // the stores and the service therefore have to stay above the two accounts that are built from
    // them.
    QTemporaryDir dir_;
    std::vector<std::unique_ptr<Preferences>> prefs_;
    MemorySecureStore outSecure_;
    MemorySecureStore inSecure_;
    TestService service_;
    std::unique_ptr<VeltoAccount> signedOut_;
    std::unique_ptr<VeltoAccount> signedIn_;
};

// The account and the flag go together: the signed-out account with false gives the real log-in,
// the signed-in one with true on the next line gives the practice.
QWidget* signInPage(QWidget* host) { return new SignInPage(SampleAccounts::get().signedOut(), false, host); }
QWidget* practicePage(QWidget* host) { return new SignInPage(SampleAccounts::get().signedIn(), true, host); }

// The password is passed apart from the login so that a caller can type a wrong one. The fields
// are found by their labels, so a changed label on the page has to be changed here too.
void typeLogin(QWidget* page, const Login& login, const QString& password) {
    ScreenProbe probe(page);
    probe.type("Login number", login.number);
    probe.type("Login handle", login.handle);
    probe.type("Password", password);
}

void pressButton(QWidget* page, const QString& button) { ScreenProbe(page).click(button, QAccessible::Button); }

// The main button being enabled is taken as the sign that the page has finished with the last
// answer. The cast is unchecked, so the page must come from signInPage or practicePage.
bool idle(QWidget* page) { return static_cast<SignInPage*>(page)->mainButton()->isEnabled(); }

void secondPassword(QWidget* page) {
    const Login& login = SampleAccounts::get().newDevice;
    typeLogin(page, login, login.password);
    pressButton(page, "Log in");
    // Waits for the number of passwords as well as for the button: the button alone could still be
    // enabled from before the request.
    spinUntil([page] { return static_cast<SignInPage*>(page)->passwordsNeeded() == 3 && idle(page); });
}

// Continues from secondPassword, because the field "Password 2 of 3" is there only after the first
// password was accepted. Two collected passwords out of three mean that the page now asks for the
// last.
void thirdPassword(QWidget* page) {
    secondPassword(page);
    ScreenProbe(page).type("Password 2 of 3", "second-pw");
    pressButton(page, "Next");
    spinUntil([page] { return static_cast<SignInPage*>(page)->passwords().size() == 2 && idle(page); });
}

void lockedOut(QWidget* page) {
    typeLogin(page, SampleAccounts::get().lockedOut, "a-guess");
    pressButton(page, "Log in");
    spinUntil([page] { return static_cast<SignInPage*>(page)->lockoutRow() != nullptr; });
}

// The password is right, so it is not the log-in that is refused: kim is not the member this
// device is registered to, and that raises the question. The probe is made without a page because
// the question is looked for outside the page too.
void takingOver(QWidget* page) {
    const Login& login = SampleAccounts::get().otherAccount;
    typeLogin(page, login, login.password);
    pressButton(page, "Log in");
    ScreenProbe everywhere;
    spinUntil([&] { return everywhere.shows(takeOver::title); });
}

void declinedTakeOver(QWidget* page) {
    takingOver(page);
    ScreenProbe().click("Cancel", QAccessible::Button);
    spinUntil([page] { return idle(page); });
}

// The wait is for the button's exact text, number included, so a change of that number on the page
// must be made here as well.
void practiceWorks(QWidget* page) {
    const Login& login = SampleAccounts::get().practising;
    typeLogin(page, login, login.password);
    pressButton(page, "Check it");
    spinUntil([page] { return ScreenProbe(page).shows("Continue (10)"); });
}

// The login is valid but belongs to kim, while the practice account is signed in as lee.
void practiceOtherAccount(QWidget* page) {
    const Login& login = SampleAccounts::get().otherAccount;
    typeLogin(page, login, login.password);
    pressButton(page, "Check it");
    spinUntil([page] { return ScreenProbe(page).shows("That's a different account."); });
}

// The number and handle are handed to the page, which is why questionsShown can press its button
// without typing anything first.
QWidget* recoverPage(QWidget* host) {
    const Login& login = SampleAccounts::get().recovering;
    return new RecoverPage(SampleAccounts::get().signedOut(), login.number, login.handle, host);
}

void questionsShown(QWidget* page) {
    pressButton(page, "Show my questions");
    spinUntil([page] { return static_cast<RecoverPage*>(page)->hasQuestions(); });
}

void wrongAnswers(QWidget* page) {
    questionsShown(page);
    ScreenProbe probe(page);
    // The answer boxes share one label, so they are filled by walking through the text fields and
    // not by naming a single one.
    for (TextField* field : page->findChildren<TextField*>()) {
        if (field->labelText() == "Answer") field->controller()->setText("Not it");
    }
    // Both new passwords are the same, which leaves the answers as the thing to refuse.
    probe.type("New password", "a-new-pw");
    probe.type("The same again", "a-new-pw");
    pressButton(page, "Set new password");
    spinUntil([page] { return ScreenProbe(page).shows(recoverTexts::wrongAnswers); });
}

QWidget* socialButtons(QWidget* host) {
    auto* page = new PageFrame("Continue with", host);
    page->setReadableWidth(true);
    const std::pair<const char*, const char*> providers[] = {{"google", "Google"}, {"facebook", "Facebook"},
                                                             {"apple", "Apple"}};
    for (const auto& [id, name] : providers) {
        SocialProvider provider{.id = id, .name = name, .icon = {}, .getToken = {}, .forget = {}};
        page->bodyLayout()->addWidget(new SocialButton(provider, QString("Continue with ") + name, [] {}, page->body()));
    }
    SocialProvider google{.id = "google", .name = "Google", .icon = {}, .getToken = {}, .forget = {}};
    // Made with an empty handler, where the buttons above get a lambda that does nothing; apart
    // from its label, that is the only difference from the first Google button.
    page->bodyLayout()->addWidget(new SocialButton(google, "Continue with Google (busy)", {}, page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

// The profile page's links of the signed-in member, who has linked nothing yet.
QWidget* socialLinkButtons(QWidget* host) {
    auto* page = new PageFrame("Log-in ways", host);
    page->setReadableWidth(true);
    // std::pair turns the literals into const char*, so both elements have one type and the braced
    // list can be looped over.
    for (const auto& [id, name] : {std::pair("google", "Google"), std::pair("apple", "Apple")}) {
        SocialProvider provider{.id = id, .name = name, .icon = {}, .getToken = {}, .forget = {}};
        page->bodyLayout()->addWidget(new SocialLinkButton(SampleAccounts::get().signedIn(), provider, page->body()));
    }
    page->bodyLayout()->addStretch();
    return page;
}

// The statics outlive the page, whose card works on them, and a second call uses the same ones.
// The folder is declared first and is therefore removed last, after the preferences whose file
// lies in it.
QWidget* intruderSelfieCard(QWidget* host) {
    static QTemporaryDir dir;
    static Preferences prefs(dir.filePath("selfies.json"));
    static IntruderSelfies selfies(prefs);
    static VeltoFolds folds(prefs);
    // The card's fold is opened before the card is built, so that its content is in the picture.
    folds.set(IntruderSelfieCard::kFoldKey, true);
    auto* page = new PageFrame("Security", host);
    page->bodyLayout()->addWidget(new IntruderSelfieCard(selfies, folds, IntruderSelfieCard::kFoldKey, page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

}  // namespace

// The variable exists to make the call run during the program's start-up. The entries hold
// functions, so no page is built and no service started here. The optional last function brings
// the built page to the state its name tells, which lets one builder serve several entries.
[[maybe_unused]] const bool accountGatePages = gallery::addPages("account", {
    {"gate-loading", loadingPage, gallery::windowHeight},
    {"gate-welcome", welcomePage, gallery::windowHeight},
    {"sign-in", signInPage, gallery::windowHeight},
    {"sign-in-password-2-of-3", signInPage, gallery::windowHeight, secondPassword},
    {"sign-in-password-3-of-3", signInPage, gallery::windowHeight, thirdPassword},
    {"sign-in-lockout", signInPage, gallery::windowHeight, lockedOut},
    {"sign-in-take-over", signInPage, gallery::windowHeight, takingOver},
    {"sign-in-take-over-declined", signInPage, gallery::windowHeight, declinedTakeOver},
    {"sign-in-practice", practicePage, gallery::windowHeight},
    {"sign-in-practice-works", practicePage, gallery::windowHeight, practiceWorks},
    {"sign-in-practice-other-account", practicePage, gallery::windowHeight, practiceOtherAccount},
    {"recover", recoverPage, gallery::windowHeight},
    {"recover-questions", recoverPage, gallery::windowHeight, questionsShown},
    {"recover-wrong-answers", recoverPage, gallery::windowHeight, wrongAnswers},
    {"social-buttons", socialButtons, gallery::windowHeight},
    {"social-link-buttons", socialLinkButtons, gallery::windowHeight},
    {"intruder-selfie-card", intruderSelfieCard, gallery::windowHeight},
});
