// The sign-in page offscreen against the local test service: the extra passwords of a new
// device, the lockout and its countdown on the virtual clock, the take-over question, and the
// practice mode that checks the login and closes by itself.
#include "account/src/services/login_practice.h"
#include "account/src/ui/account_pages.h"
#include "account/src/ui/sign_in_page.h"
#include "account/src/ui/sign_in_taking_over.h"
#include "account/src/ui/social_button.h"
#include "account/src/ui/velto_account_gate.h"
#include "account_pages_test_support.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/controls/velto_button.h"

#include <QScopeGuard>
#include <QVariantMap>


namespace velto {
namespace {

using namespace testing_support;

// The tests share the page pointer: openSignIn() sets it, and typePassword() and idle() read it,
// so a page must be opened before either is called. Requests are counted through signInBodies(),
// which lets a test prove that a press sent nothing or sent exactly one call. Countdowns run on
// the virtual clock and move only when a test advances it or waits.
class SignInPageTest : public AccountPageTest {
protected:
    // Opening a second page points the shared pointer at the new one, so pop the old page first
    // and don't keep using its fields.
    SignInPage* openSignIn(bool practice = false) {
        return page = push<SignInPage>([this, practice](QWidget* parent) { return new SignInPage(*account, practice, parent); });
    }

    // This finds the password field by its plain label, so it works only while the page asks for a
    // single password. Once the label reads like "Password 2 of 3", typePassword() has to be used.
    void typeLogin(const Member& member, const QString& password) {
        ScreenProbe p = probe();
        p.type("Login number", member.number);
        p.type("Login handle", member.handle);
        p.type("Password", password);
    }

    // Types into the password field whatever its label reads now.
    void typePassword(const QString& password) {
        ScreenProbe p = probe();
        p.type(page->passwordField()->labelText(), password);
    }

    // The button is disabled during a call and during a lockout, so this turns true only when the
    // page can take another press.
    bool idle() const { return page->mainButton()->isEnabled(); }

    SignInPage* page = nullptr;
};

TEST_F(SignInPageTest, ANewDeviceGivesThreePasswordsOneRequestPerPressAndTheGateShowsTheApp) {
    // Capturing starts before the first sign-in so that the loop at the end sees the debug lines
    // of the whole flow, and can show that none of the three passwords was written there.
    DebugLineCapture lines;
    const Member member = addMember("robin", {"first-pw", "second-pw", "third-pw"}, 3);
    // The gate as the app has it, with the sign-in page pushed over it.
    QWidget* signedIn = nullptr;
    // Both pointers are filled from inside the builders: the gate when its route is built, the
    // app's widget only when the gate first shows the signed-in side. Until then they are null.
    VeltoAccountGate* gate = nullptr;
    nav->open(PageRoute::of([&] {
        return gate = new VeltoAccountGate(*account, {.signedIn = [&](QWidget* parent) { return signedIn = new QLabel("The app", parent); },
                                                      .title = "Velto One", .icon = "groups", .line = "Sign up or log in."});
    }));
    ASSERT_TRUE(probe().waitFor([&] { return probe().shows("Log in"); }));
    openSignIn();
    ScreenProbe p = probe();
    ASSERT_TRUE(p.shows("All three are needed."));
    EXPECT_TRUE(p.shows("Your backup password works here too."));

    typeLogin(member, "first-pw");
    p.click("Log in", QAccessible::Button);
    p.click("Log in", QAccessible::Button);  // the second press of a double click finds it busy
    // The page starts out asking for one password and learns the 3 from the service's answer, so
    // this condition can't hold before that answer has been handled.
    ASSERT_TRUE(p.waitFor([&] { return page->passwordsNeeded() == 3 && idle(); }));
    EXPECT_EQ(signInBodies().size(), 1);
    EXPECT_EQ(page->passwordField()->labelText(), "Password 2 of 3");
    EXPECT_EQ(page->mainButton()->text(), "Next");
    EXPECT_TRUE(p.shows("This device is new to your account: another of your Velto One passwords."));
    EXPECT_TRUE(p.shows("This phone is new to the account: type another of its passwords."));
    EXPECT_EQ(p.value("Login number", QAccessible::EditableText), member.number) << "the login stays as typed";
    EXPECT_EQ(p.value("Password 2 of 3", QAccessible::EditableText), "") << "emptied for the next password";

    // A server failure keeps the accepted password and drops the one of that press.
    service.injectFault("POST", "/api/device/signin", ServiceFault::answer(503, Json{{"error", "down for a moment"}}));
    typePassword("second-pw");
    p.click("Next", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return idle(); }));
    // Only passwords the service has accepted are kept in the list. The one sent with the failed
    // press is not added, though its text stays in the field, so the user can press again without
    // retyping.
    EXPECT_EQ(page->passwords(), QStringList({"first-pw"}));
    EXPECT_EQ(page->passwordField()->labelText(), "Password 2 of 3");
    service.clearFaults();

    p.click("Next", QAccessible::Button);  // the field still holds the second password
    ASSERT_TRUE(p.waitFor([&] { return page->passwords().size() == 2 && idle(); }));
    EXPECT_EQ(page->passwordField()->labelText(), "Password 3 of 3");
    // The button reads "Next" while more passwords will follow and "Log in" for the last: 2 of 3
    // gives "Next", 3 of 3 gives "Log in".
    EXPECT_EQ(page->mainButton()->text(), "Log in");

    typePassword("third-pw");
    p.click("Log in", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return *closed; }));
    EXPECT_EQ(*closedWith, QVariant(true));
    EXPECT_EQ(banner(), "Logged in");
    EXPECT_TRUE(account->signedIn());
    // The first half matters: before the app is built both pointers are null and would compare
    // equal, so the wait would end too early.
    ASSERT_TRUE(p.waitFor([&] { return gate->shown() && gate->shown() == signedIn; }));
    for (const QString& line : lines.lines()) {
        EXPECT_FALSE(line.contains("first-pw") || line.contains("second-pw") || line.contains("third-pw")) << line.toStdString();
    }
}

TEST_F(SignInPageTest, EditingTheLoginOrAPartialAcceptStartsThePasswordsAgain) {
    const Member member = addMember("kim", {"one-pw", "two-pw", "three-pw"}, 3);
    openSignIn();
    ScreenProbe p = probe();
    typeLogin(member, "one-pw");
    p.click("Log in", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return page->passwordsNeeded() == 3 && idle(); }));
    // The page sends the accepted password together with this one. The service takes only the
    // first, so the list stays at one entry and the label stays at "2 of 3".
    typePassword("not-one-of-them");
    p.click("Next", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return idle(); }));
    EXPECT_EQ(page->passwords(), QStringList({"one-pw"})) << "the service accepted only the first";
    EXPECT_EQ(page->passwordField()->labelText(), "Password 2 of 3");

    // The collected passwords belong to the login they were typed for, so changing the handle
    // throws them away and returns the page to its single-password form. That happens locally,
    // hence no wait.
    p.type("Login handle", "x");
    EXPECT_EQ(page->passwordField()->labelText(), "Password");
    EXPECT_EQ(page->mainButton()->text(), "Log in");
    EXPECT_TRUE(page->passwords().isEmpty());
}

TEST_F(SignInPageTest, WrongTriesReachTheHookThenTheLockoutCountsDownAndGivesTheButtonBack) {
    QStringList heard;
    VeltoAccount::hooks.onLogInFailed = [&](const QString& text) { heard.append(text); };
    const Member member = addMember("ada", {"right-pw"});
    // Starting two below the limit makes the outcome exact: the first wrong try ends one short of
    // the limit and is only refused, and the second reaches it and locks.
    book(member).wrongTries = AccountBook::kWrongTriesBeforeLockout - 2;
    openSignIn();
    ScreenProbe p = probe();

    // An empty handle is refused here, an empty number goes to the service as it is.
    p.type("Password", "wrong-pw");
    p.click("Log in", QAccessible::Button);
    EXPECT_TRUE(p.shows(signInTexts::bothGoHere));
    EXPECT_TRUE(signInBodies().isEmpty());
    // The number is still empty at this press. The request goes out all the same and counts as a
    // wrong try for this member, otherwise the next one would not reach the lockout.
    p.type("Login handle", member.handle);
    p.click("Log in", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return idle() && !signInBodies().isEmpty(); }));
    EXPECT_TRUE(p.shows("wrong login or password"));
    EXPECT_EQ(heard, QStringList({"Wrong password at Log in"}));
    EXPECT_EQ(p.value("Login handle", QAccessible::EditableText), member.handle);

    p.type("Password", "x");
    p.click("Log in", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return page->lockoutRow() != nullptr; }));
    // The lockout reaches the hook with its own text in place of a second "Wrong password", so
    // each failed try is reported once.
    EXPECT_EQ(heard, QStringList({"Wrong password at Log in", "Too many wrong tries at Log in"}));
    EXPECT_TRUE(p.shows("Too many wrong tries. Try again in 5 minutes."));
    EXPECT_FALSE(p.shows("wrong login or password")) << "the countdown says it";
    EXPECT_FALSE(page->mainButton()->isEnabled());
    // Return in the password field is a second way to submit, and disabling the button alone would
    // not stop it. The count of two bodies shows that it sent nothing.
    p.click("Password", QAccessible::EditableText);
    p.press(Qt::Key_Return);
    EXPECT_EQ(signInBodies().size(), 2) << "the password's done action waits too";

    // The lockout lasts 5 minutes, or 300 s, so 241 s leaves 59 s. That is just under a minute,
    // where the text changes from minutes to seconds.
    time.advance(241s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.shows("Too many wrong tries. Try again in 59 seconds."));
    // With 59 s left, a limit of 60 s is enough to see the row go and the button come back without
    // another press.
    ASSERT_TRUE(p.waitFor([&] { return page->lockoutRow() == nullptr; }, 60s, 1s));
    EXPECT_TRUE(page->mainButton()->isEnabled());
}

TEST_F(SignInPageTest, TheTakeOverIsAskedOnceADeclineSaysSoAndAYesResendsWithTheFlag) {
    // This device belongs to another member of the service.
    const Member other = addMember("other", {"other-pw"});
    bool done = false;
    // Signing in and out as the other member leaves the device tied to them while nobody is signed
    // in, which is the state that makes the service ask for a take-over.
    auto holdDevice = [&]() -> QCoro::Task<> {
        co_await account->signIn(other.handle, other.number, "other-pw");
        co_await account->logOut(true, false);
        done = true;
    };
    holdDevice();
    ASSERT_TRUE(probe().waitFor([&] { return done; }));
    // The other member's sign-in went to the service too. Clearing it makes the body counts below
    // cover only the page's own presses.
    service.clearRequests();
    const Member member = addMember("mine", {"my-pw"});
    openSignIn();
    ScreenProbe p = probe();
    typeLogin(member, "my-pw");

    p.click("Log in", QAccessible::Button);
    ScreenProbe everywhere;
    ASSERT_TRUE(everywhere.waitFor([&] { return everywhere.shows(takeOver::title); }));
    everywhere.click("Cancel", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return idle(); }));
    EXPECT_TRUE(p.shows(takeOver::declined));
    EXPECT_FALSE(account->signedIn());
    // Declining sends nothing more: the single body is the original press, and it does not carry
    // the flag.
    ASSERT_EQ(signInBodies().size(), 1);
    EXPECT_FALSE(signInBodies()[0].contains("takeOver"));

    p.click("Log in", QAccessible::Button);  // the fields kept what was typed
    ASSERT_TRUE(everywhere.waitFor([&] { return everywhere.shows(takeOver::confirmLabel); }));
    everywhere.click(takeOver::confirmLabel, QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return *closed; }));
    EXPECT_EQ(*closedWith, QVariant(true));
    // The three bodies are the declined press, the second press, which again goes out without the
    // flag, and the resend after the yes. Only the one at index 2 says takeOver.
    ASSERT_EQ(signInBodies().size(), 3);
    EXPECT_TRUE(signInBodies()[2].contains("\"takeOver\":true"));
    EXPECT_EQ(account->account()->userId, member.userId);
}

TEST_F(SignInPageTest, PracticeTellsEachAnswerAndAWorkingOneClosesThePageAfterTenSeconds) {
    const Member other = addMember("someone", {"their-pw"});
    const Member member = addMember("me", {"my-pw"});
    bool done = false;
    // Practice checks a login against the account that is signed in, so the member has to be
    // signed in before the page opens.
    auto signIn = [&]() -> QCoro::Task<> {
        co_await account->signIn(member.handle, member.number, "my-pw");
        done = true;
    };
    signIn();
    ASSERT_TRUE(probe().waitFor([&] { return done; }));
    // The flag is reached through a static call and may already be set. Starting from false gives
    // meaning to both later checks: still false after the wrong account, true after the right one.
    LoginPractice::passed().setValue(false);
    openSignIn(true);
    ScreenProbe p = probe();
    EXPECT_TRUE(p.shows("Practice: you stay logged in"));
    EXPECT_FALSE(p.shows("Forgot your password?"));

    p.type("Login handle", member.handle);
    p.click("Check it", QAccessible::Button);
    // The normal mode lets an empty number through to the service, but practice refuses it
    // locally, so the message is there without a wait.
    EXPECT_TRUE(p.shows(signInTexts::bothGoHere)) << "a practice needs the number too";
    p.type("Login number", member.number);
    p.type("Password", "nope");
    p.click("Check it", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return p.shows("That's not the right password."); }));

    p.click("Try again", QAccessible::Button);
    EXPECT_EQ(p.value("Login handle", QAccessible::EditableText), "") << "the fields start empty again";
    // This login is valid, but it belongs to someone else. It shows that practice compares
    // accounts and does not just ask whether the service accepts the password.
    typeLogin(other, "their-pw");
    p.click("Check it", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return p.shows("That's a different account."); }));
    EXPECT_FALSE(LoginPractice::passed().value());

    p.click("Try again", QAccessible::Button);
    typeLogin(member, "my-pw");
    p.click("Check it", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return p.shows("You've got it: that would log you in."); }));
    EXPECT_TRUE(LoginPractice::passed().value());
    EXPECT_TRUE(p.shows("Continue (10)"));
    // The label counts down from 10, so 9 s leaves "Continue (1)" with the page still open, and
    // one more second closes it. Stopping short of the end proves that it doesn't close early.
    time.advance(9s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.shows("Continue (1)"));
    EXPECT_FALSE(*closed);
    time.advance(1s);
    ASSERT_TRUE(p.waitFor([&] { return *closed; }));
    // The normal mode closes with true. Here nobody was newly signed in, so whoever opened the
    // page must not read the end of a practice as a login.
    EXPECT_FALSE(closedWith->has_value()) << "a practice ends with no value";
    EXPECT_TRUE(account->signedIn());
}

TEST_F(SignInPageTest, AddAnotherPasswordStopsTheCountAndTheRegistryPageOpens) {
    const Member member = addMember("lee", {"lee-pw"});
    bool done = false;
    auto signIn = [&]() -> QCoro::Task<> {
        co_await account->signIn(member.handle, member.number, "lee-pw");
        done = true;
    };
    signIn();
    ASSERT_TRUE(probe().waitFor([&] { return done; }));
    // The button opens its page by name through the registry, so an empty frame under that name is
    // enough to see where it leads.
    RouteRegistry::add(accountPages::passwords, [](const RouteSettings&, QWidget* parent) {
        return new PageFrame("Passwords", parent);
    });
    openSignIn(true);
    ScreenProbe p = probe();
    typeLogin(member, "lee-pw");
    p.click("Check it", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return p.shows("Continue (10)"); }));
    p.click("Add another password", QAccessible::Button);
    EXPECT_EQ(nav->current()->settings().name, accountPages::passwords);
    // 20 s is twice the whole count. If it were still running under the other page, the sign-in
    // page would have closed by the time that page is popped.
    time.advance(20s);
    nav->pop();
    QCoreApplication::processEvents();
    EXPECT_FALSE(*closed) << "the count stopped";
    // The label has lost its number, as there is no count any more, and from here the page closes
    // only when the button is pressed.
    EXPECT_TRUE(p.shows("Continue"));
    p.click("Continue", QAccessible::Button);
    EXPECT_TRUE(*closed);
}

TEST_F(SignInPageTest, AProviderOnTheListGetsItsButtonAndASignInTheServiceLacksGoesToSignUp) {
    // The provider list is shared by the whole program. Restoring it when the test ends keeps the
    // provider added below out of the other tests, even if an assertion returns early.
    ScopedRestore socialProviderHooks(SocialProvider::hooks);
    EXPECT_TRUE(SocialProvider::available().empty());
    openSignIn();
    EXPECT_EQ(page->findChildren<SocialButton*>().size(), 0) << "no social button on this platform";
    nav->pop();

    // A provider an add-on could register.
    SocialProvider::hooks.registered.push_back(
        {.id = "example", .name = "Example", .icon = {},
         .getToken = []() -> QCoro::Task<std::optional<QString>> { co_return QString("example-token"); },
         .forget = []() -> QCoro::Task<> { co_return; }});
    // The route builder below writes to this, so it stays empty until the sign-up page is really
    // built.
    QVariant signUpArguments;
    RouteRegistry::add(accountPages::signUp, [&](const RouteSettings& settings, QWidget* parent) {
        signUpArguments = settings.arguments;
        return new PageFrame("Sign up", parent);
    });
    openSignIn();
    ScreenProbe p = probe();
    p.click("Continue with Example", QAccessible::Button);
    // A token was obtained, but the service has this provider switched off. The page stays open
    // and points to the ordinary login; the request count is printed if the text never comes.
    EXPECT_TRUE(p.waitFor([&] {
        return p.shows("Example sign-in isn’t switched on yet. Log in with your login number, handle and password.");
    })) << service.requests().size();

    // A 404 alone is not the point: needsSignUp in the body is what sends the user on to sign-up,
    // and the email in it is passed along.
    service.injectFault("POST", "/api/device/social",
                        ServiceFault::answer(404, Json{{"needsSignUp", true}, {"email", "new@example.com"}}));
    p.click("Continue with Example", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return nav->current()->settings().name == accountPages::signUp; }));
    // The arguments nest one map in another under socialSignUpKey. The email comes from the
    // service's answer, the provider from the registered id and not its display name, and the
    // token from getToken, so sign-up can go on without asking the provider again.
    const QVariantMap social = signUpArguments.toMap().value(accountPages::socialSignUpKey).toMap();
    EXPECT_EQ(social.value("email"), "new@example.com");
    EXPECT_EQ(social.value("provider"), "example");
    EXPECT_EQ(social.value("token"), "example-token");
    // Popping with true plays a finished sign-up. The sign-in page is waiting for that result and
    // closes itself with the same value.
    nav->pop(true);
    ASSERT_TRUE(p.waitFor([&] { return *closed; }));
    EXPECT_EQ(*closedWith, QVariant(true)) << "a sign-up that worked closes the log-in too";
}

}  // namespace
}  // namespace velto
