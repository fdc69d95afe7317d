// The recover page against the local test service: the questions for a login, the local checks
// before a reset, wrong answers, and a full reset that signs in and closes the sign-in page
// behind it; a declined take-over after the reset closes with false.
#include "account/src/ui/recover_page.h"
#include "account/src/ui/sign_in_page.h"
#include "account/src/ui/sign_in_taking_over.h"
#include "account_pages_test_support.h"
#include "ui/src/controls/velto_button.h"

namespace velto {
namespace {

using namespace testing_support;

// Each test puts a member into the local service's book, opens a page on it and drives the widgets
// through a probe. Calls to the service run asynchronously, so a test waits for a visible result
// before it checks what an answer brought, while local checks are read straight after the press.
class RecoverPageTest : public AccountPageTest {
protected:
    // Two passwords are given on purpose: the full reset later counts one, which proves that the
    // old ones were replaced and not added to. The order of the question pairs matters too,
    // because answer() fills by position: Rex, Elm, Oak Hill.
    Member memberWithQuestions(const QString& handle) {
        const Member member = addMember(handle, {"old-pw", "older-pw"});
        book(member).recovery = {{"First pet?", "Rex"}, {"First street?", "Elm"}, {"First school?", "Oak Hill"}};
        return member;
    }

    RecoverPage* openRecover(const Member& member) {
        return push<RecoverPage>(
            [this, member](QWidget* parent) { return new RecoverPage(*account, member.number, member.handle, parent); });
    }

    // Fills the three answers and the two new passwords, replacing what they held.
    void answer(const QStringList& answers, const QString& password, const QString& repeat) {
        // The answer fields share one label, so only their position tells them apart, and the
        // counter moves on for those fields alone. A list that is too short leaves the remaining
        // fields empty, since value() returns an empty string past the end.
        int next = 0;
        for (TextField* field : nav->current()->widget()->findChildren<TextField*>()) {
            const QString label = field->labelText();
            if (label == "Answer") field->controller()->setText(answers.value(next++));
            if (label == "New password") field->controller()->setText(password);
            if (label == "The same again") field->controller()->setText(repeat);
        }
    }

    // The main button is disabled while a call is under way, so enabled means the answer has been
    // handled. It is also enabled before anything was sent, which is why some waits add a second
    // condition.
    bool idle(RecoverPage* page) const { return page->mainButton()->isEnabled(); }
};

// This member gets no recovery entries, so the service has nothing to ask. The handle must stay
// editable here, so that another login can be tried, whereas it locks once questions have come.
TEST_F(RecoverPageTest, ALoginWithoutQuestionsSaysSoAndKeepsTheLoginOpen) {
    const Member member = addMember("noq", {"pw-noq"});
    RecoverPage* page = openRecover(member);
    ScreenProbe p = probe();
    EXPECT_EQ(p.value("Login number", QAccessible::EditableText), member.number);
    EXPECT_EQ(p.value("Login handle", QAccessible::EditableText), member.handle);
    p.click("Show my questions", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return idle(page); }));
    EXPECT_TRUE(p.shows(recoverTexts::noQuestions));
    EXPECT_FALSE(page->hasQuestions());
    EXPECT_TRUE(page->handleField()->isEnabled());
}

TEST_F(RecoverPageTest, LocalChecksComeFirstThenWrongAnswersReachTheHookAndAFullResetSignsIn) {
    QStringList heard;
    VeltoAccount::hooks.onLogInFailed = [&](const QString& text) { heard.append(text); };
    const Member member = memberWithQuestions("robin");
    // Opened from the sign-in page, which closes with the recover page's true.
    push<SignInPage>([this](QWidget* parent) { return new SignInPage(*account, false, parent); });
    // These are the sign-in page's flags, as that is the only page this test pushes itself. The
    // recover page opens from a button, so its success shows through the page behind it.
    auto signInClosed = closed;
    auto signInClosedWith = closedWith;
    ScreenProbe p = probe();
    p.type("Login number", member.number);
    p.type("Login handle", member.handle);
    p.click("Forgot your password?", QAccessible::Button);
    auto* page = qobject_cast<RecoverPage*>(nav->current()->widget());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(p.value("Login handle", QAccessible::EditableText), member.handle) << "the typed login comes along";

    p.click("Show my questions", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return page->hasQuestions() && idle(page); }));
    for (const char* question : {"First pet?", "First street?", "First school?"}) EXPECT_TRUE(p.shows(question));
    EXPECT_FALSE(page->handleField()->isEnabled()) << "the login is fixed once the questions came";
    EXPECT_EQ(page->mainButton()->text(), "Set new password");
    // Loading the questions was itself a request. Without this clear, the later check that the
    // local refusals sent nothing would fail.
    service.clearRequests();

    struct Case {
        QStringList answers;
        QString password;
        QString repeat;
        QString says;
    };
    // Each row fails at a different check. The blanks in the first count as no answer. The second
    // is both too short and mismatched, so seeing tooShort proves that length is checked before
    // the repeat. The third differs only in its last letter.
    const Case checks[] = {
        {{"Rex", "   ", "Oak Hill"}, "new-password", "new-password", recoverTexts::answerAll},
        {{"Rex", "Elm", "Oak Hill"}, "short", "other", recoverTexts::tooShort},
        {{"Rex", "Elm", "Oak Hill"}, "new-password", "new-passwort", recoverTexts::notSame},
    };
    for (const Case& c : checks) {
        answer(c.answers, c.password, c.repeat);
        p.click("Set new password", QAccessible::Button);
        // There is no wait here: a local refusal has to be on screen as soon as the press returns.
        EXPECT_TRUE(p.shows(c.says)) << c.says.toStdString();
    }
    EXPECT_TRUE(service.requests().isEmpty()) << "nothing is sent until the form is right";

    answer({"Rex", "Pine", "Oak Hill"}, "new-password", "new-password");
    p.click("Set new password", QAccessible::Button);
    // Both halves are needed: the button alone would also be enabled if nothing had been sent, and
    // a logged request alone may still be waiting for its answer.
    ASSERT_TRUE(p.waitFor([&] { return idle(page) && !service.requests().isEmpty(); }));
    EXPECT_TRUE(p.shows(recoverTexts::wrongAnswers));
    EXPECT_EQ(heard, QStringList({"Wrong recovery answers"}));

    // Answers go as typed, spaces and all; the service reads them its own way.
    answer({" Rex ", "Elm", "Oak Hill"}, "new-password", "new-password");
    p.click("Set new password", QAccessible::Button);
    // This waits on the flag and not on the recover page's button, because a successful reset
    // closes that page.
    ASSERT_TRUE(p.waitFor([&] { return *signInClosed; }));
    EXPECT_EQ(*signInClosedWith, QVariant(true));
    EXPECT_EQ(banner(), recoverTexts::setAndLoggedIn);
    EXPECT_TRUE(account->signedIn());
    const QList<LoggedRequest> resets = service.requestsTo("POST", "/api/recovery/reset");
    ASSERT_FALSE(resets.isEmpty());
    // The attempt with Pine was also made after the last clear, so the newest reset is the one
    // that carries the spaces.
    EXPECT_TRUE(resets.last().body.contains("\"answer_1\":\" Rex \""));
    EXPECT_EQ(book(member).passwords.size(), 1) << "the new password replaced every old one";
}

TEST_F(RecoverPageTest, ADeclinedTakeOverAfterTheResetClosesWithFalseAndSaysWhy) {
    const Member other = addMember("holder", {"holder-pw"});
    bool done = false;
    // The lambda needs a name that outlives the call: a coroutine reads its captures through the
    // closure object, and a temporary one would be gone when it resumes. Signing in and out as the
    // holder leaves the device tied to that member, which is what brings up the take-over question
    // later.
    auto holdDevice = [&]() -> QCoro::Task<> {
        co_await account->signIn(other.handle, other.number, "holder-pw");
        co_await account->logOut(true, false);
        done = true;
    };
    holdDevice();
    ASSERT_TRUE(probe().waitFor([&] { return done; }));
    const Member member = memberWithQuestions("kim");
    RecoverPage* page = openRecover(member);
    ScreenProbe p = probe();
    p.click("Show my questions", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return page->hasQuestions() && idle(page); }));
    answer({"Rex", "Elm", "Oak Hill"}, "brand-new-pw", "brand-new-pw");
    p.click("Set new password", QAccessible::Button);
    ScreenProbe everywhere;
    // The question appears only after the service has answered the reset, so Cancel must not be
    // pressed before its title shows.
    ASSERT_TRUE(everywhere.waitFor([&] { return everywhere.shows(takeOver::title); }));
    everywhere.click("Cancel", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return *closed; }));
    EXPECT_EQ(*closedWith, QVariant(false));
    // The banner joins two texts because two things happened: the password was changed, but the
    // login that should follow was declined. The reset is not undone by the Cancel.
    EXPECT_EQ(banner(), recoverTexts::setNotLoggedIn + takeOver::declined);
    EXPECT_FALSE(account->signedIn());
}

}  // namespace
}  // namespace velto
