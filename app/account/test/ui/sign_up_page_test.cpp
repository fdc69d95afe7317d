// The sign-up page offscreen against the local test service: the form's own refusals send
// nothing, the handle check waits for a pause in typing, the service's refusals land under their
// fields, and a made account leads through the drill, the practice log-in and the after-sign-up
// page before the page closes with true.
#include "account/src/services/login_practice.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "account/src/ui/account_field.h"
#include "account/src/ui/account_pages.h"
#include "account/src/ui/after_sign_up_page.h"
#include "account/src/ui/login_id_drill_page.h"
#include "account/src/ui/sign_up_page.h"
#include "account_test_support.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "api_client/src/shared_http.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "screen_probe.h"
#include "settle_calls.h"
#include "test_service.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/controls/velto_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gmock/gmock.h>

namespace velto {
namespace {

using testing_support::Outcome;
using testing_support::watch;

// The fixture runs real account, pins and practice objects over throwaway storage and a local
// service, with a navigator that already holds one page. `open()` pushes the sign-up page, and
// `closed` follows its result until the whole sign-up is over.
class SignUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceId::forgetForTest();
        ASSERT_TRUE(service.start());
        account = std::make_unique<VeltoAccount>(
            prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10)));
        ASSERT_TRUE(testing_support::finish(account->load())->done);
        pins = std::make_unique<VeltoPins>(*account, prefs);
        practice = std::make_unique<LoginPractice>(*account, prefs, lifecycle);
        nav = std::make_unique<Navigator>();
        nav->resize(480, 1400);
        // The bottom page gives the sign-up something to close back to, so a finished sign-up
        // leaves a depth of 1.
        nav->open(PageRoute::of([] { return new QLabel("The welcome page"); }));
        nav->show();
        // The practice log-in is another page's; here it closes as soon as it opens.
        RouteRegistry::add(accountPages::signIn, [this](const RouteSettings& settings, QWidget* parent) {
            practiceAsked = settings.arguments.toMap().value(accountPages::practiceKey).toBool();
            auto* page = new QLabel("Practice log-in", parent);
            // The builder runs while the route is still being opened, so the page cannot close
            // itself here and waits for the end of the frame. The QPointer turns null if the page
            // is deleted first, for instance with its window, and then nothing is closed.
            Deferred::afterThisFrame([page = QPointer<QLabel>(page)] {
                if (page) Navigator::close(page, true);
            });
            return page;
        });
    }
    void TearDown() override {
        // Order matters. Outstanding calls are answered first, then the pages go, because they
        // hold references to the services. Deferred steps run while those services still exist,
        // and the account goes last, since pins and practice refer to it.
        testing_support::answerEverything(service, time);
        nav.reset();
        Deferred::drain();
        practice.reset();
        pins.reset();
        account.reset();
        ApiClient::accountId = 0;
    }

    // The builder sets `page` during the push, which is what lets this return it straight away.
    SignUpPage* open() {
        closed = watch(nav->push(PageRoute::of([this] { return page = new SignUpPage(*account, *pins, *practice); })));
        return page;
    }

    // Leaving out the e-mail empties that field instead of keeping its text. The phone field is
    // not touched.
    void fill(const QString& name, const QString& handle, const QString& password, const QString& email = {}) {
        page->nameField()->setText(name);
        page->handleField()->setText(handle);
        page->passwordField()->setText(password);
        page->emailField()->setText(email);
    }

    int requestsTo(const QString& method, const QString& path) const {
        return int(service.requestsTo(method, path).size());
    }

    VirtualTime time;
    QTemporaryDir dir;
    // Needs `dir` declared above it, because members are initialized in the order of their
    // declaration.
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    TestService service;
    AppLifecycle lifecycle;
    std::unique_ptr<VeltoAccount> account;
    std::unique_ptr<VeltoPins> pins;
    std::unique_ptr<LoginPractice> practice;
    std::unique_ptr<Navigator> nav;
    RouteRegistry::Scope registry;
    // The navigator owns the page, and this pointer is not cleared when the page goes, so use it
    // only while the page is open.
    SignUpPage* page = nullptr;
    // The outer optional is empty until a result has come; the inner one is empty if the page
    // closed without a value.
    std::shared_ptr<Outcome<std::optional<QVariant>>> closed;
    bool practiceAsked = false;
};

// One page serves all the cases, so each also proves that earlier errors are taken away: the first
// row raises three errors, and the second expects only the name's.
TEST_F(SignUpTest, TheFormRefusesLocallyWithoutAnyRequest) {
    struct Case {
        QString name, handle, password, email;
        std::optional<QString> nameError, handleError, passwordError, emailError;
    };
    // 63 letters and an emoji make 64 code points but 65 UTF-16 units, as the emoji takes a
    // surrogate pair. The "b" added below makes 65 code points, one over the limit.
    const QString sixtyFour = QString(63, 'a') + QString::fromUcs4(U"\U0001F600");
    // An empty optional means the field shows no error. The rows sit at the limits: "secret" has 6
    // characters and passes, "12345" has 5 and fails, six spaces pass because spaces count, and
    // "r" is one short of a handle's 2 characters. "@Sunny.River42" is refused as equal to
    // "sunny.river42", so the "@" and letter case make no difference.
    const std::vector<Case> cases{
        {"", "", "", "", "Your name, as your friends will see it.", "Choose a login handle.", "Choose a password.", {}},
        {sixtyFour + "b", "sunny.river42", "secret", "", "At most 64 characters.", {}, {}, {}},
        {"@Sunny.River42", "sunny.river42", "12345", "", "Must differ from your login handle (it’s private).", {},
         "At least 6 characters.", {}},
        {"Robin", "4robin", "      ", "robin@example", {}, "A public handle can't start with a number.", {},
         "That doesn’t look like an email address."},
        {"Robin", "r", "secret", "", {}, "Use 2 to 64 letters, numbers, dots, underscores or hyphens.", {}, {}},
    };
    open();
    for (const Case& c : cases) {
        fill(c.name, c.handle, c.password, c.email);
        page->signUpButton()->click();
        const QString what = "case " + c.name + " / " + c.handle;
        EXPECT_EQ(page->nameField()->error(), c.nameError) << what.toStdString();
        EXPECT_EQ(page->handleField()->error(), c.handleError) << what.toStdString();
        EXPECT_EQ(page->passwordField()->error(), c.passwordError) << what.toStdString();
        EXPECT_EQ(page->emailField()->error(), c.emailError) << what.toStdString();
    }
    // The handle check is delayed, so the absence of a request proves something only once the
    // clock has moved on. The valid handles of the second and third rows were replaced before
    // their pause ended.
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(requestsTo("POST", "/api/device/register"), 0);
    EXPECT_EQ(requestsTo("GET", "/api/handle/available"), 0) << "none of these handles may go to the service";
}

TEST_F(SignUpTest, NamesAreKeptAsTypedAndSixtyFourCodePointsAreEnough) {
    open();
    // 64 code points, the emoji among them counted once each; right-to-left and combining marks alike.
    const QString name = QString::fromUcs4(U"\u05E9\u05DC\u05D5\u05DD e\u0301 \U0001F469\U0001F3FD") + QString(54, 'x');
    // Four Hebrew letters, a space, "e" with its accent, a space, and the emoji with its skin tone
    // make 10 code points; 54 letters bring them to 64. That is 66 UTF-16 units, so a limit on
    // `QString::size()` would refuse this name.
    ASSERT_EQ(name.toUcs4().size(), 64);
    // The outer spaces must be trimmed, while the inner ones reach the service unchanged.
    fill("  " + name + " ", "robin.k", "secret");
    page->signUpButton()->click();
    EXPECT_EQ(page->nameField()->error(), std::nullopt);
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return requestsTo("POST", "/api/device/register") == 1; }));
    ASSERT_TRUE(probe.waitFor([&] { return account->signedIn(); }));
    ASSERT_TRUE(probe.waitFor([&] { return requestsTo("PATCH", "/api/user") == 1; }));
    const auto patch = service.requestsTo("PATCH", "/api/user").first();
    EXPECT_EQ(QString::fromUtf8(Json::parse(patch.body.toStdString())["public_nickname"].get<std::string>()), name);
}

TEST_F(SignUpTest, AValidHandleIsCheckedOnceAPauseAfterTheLastKeystroke) {
    open();
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.type("Login handle *", "sunny"));
    // Both waits stop 1 ms short of the pause, but together they are nearly twice as long. A timer
    // running on from the first keystroke would have asked about "sunny", so each keystroke has to
    // start the pause anew.
    time.advance(SignUpPage::kHandleCheckAfter - std::chrono::milliseconds(1));
    ASSERT_TRUE(probe.type("Login handle *", ".river"));
    time.advance(SignUpPage::kHandleCheckAfter - std::chrono::milliseconds(1));
    // Handles events already due, so that a check sent too early would show in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo("GET", "/api/handle/available"), 0);
    ASSERT_TRUE(probe.waitFor([&] { return page->handleField()->shownLine().startsWith("That works."); }));
    const auto asked = service.requestsTo("GET", "/api/handle/available");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().query.queryItemValue("handle"), "sunny.river");
    EXPECT_EQ(page->handleField()->shownLine(), "That works. Don’t share it with anyone: it’s for logging in.");

    // A refusal of the check stays when "Sign up" is pressed, without asking again.
    page->handleField()->setText("ab");
    // "ab" meets the form's own minimum of 2 characters, so this refusal comes from the service's
    // check.
    ASSERT_TRUE(probe.waitFor([&] { return page->handleField()->error() == QString("too short"); }));
    page->nameField()->setText("Robin");
    page->passwordField()->setText("secret");
    const int checks = requestsTo("GET", "/api/handle/available");
    page->signUpButton()->click();
    EXPECT_EQ(page->handleField()->error(), QString("too short"));
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(requestsTo("GET", "/api/handle/available"), checks);
    EXPECT_EQ(requestsTo("POST", "/api/device/register"), 0);
}

TEST_F(SignUpTest, TheServicesRefusalsLandUnderTheirFieldsAndKeepWhatWasTyped) {
    open();
    ScreenProbe probe(nav.get());
    // The errors are keyed by the service's names, which the page has to match to its fields. Both
    // keys have a field here, so the form-wide label stays hidden.
    service.injectFault("POST", "/api/device/register",
                        ServiceFault::answer(422, Json{{"error", "invalid"},
                                                       {"errors", {{"publicHandle", "That handle is taken."},
                                                                   {"phone", "That is not a phone number."}}}}));
    fill("Robin", "robin.k", "secret", "robin@example.com");
    page->phoneField()->setText("12");
    page->signUpButton()->click();
    ASSERT_TRUE(probe.waitFor([&] { return page->phoneField()->error().has_value(); }));
    EXPECT_EQ(page->handleField()->error(), QString("That handle is taken."));
    EXPECT_EQ(page->phoneField()->error(), QString("That is not a phone number."));
    EXPECT_FALSE(page->formErrorLabel()->isVisible());
    EXPECT_EQ(page->nameField()->text(), "Robin");
    EXPECT_EQ(page->passwordField()->text(), "secret");
    EXPECT_EQ(page->emailField()->text(), "robin@example.com");
    EXPECT_TRUE(page->signUpButton()->isEnabled());

    // The 422 has to be dropped first, so that the second attempt meets only the 409.
    service.clearFaults();
    service.injectFault("POST", "/api/device/register", ServiceFault::answer(409, Json{{"error", "device taken"}}));
    page->handleField()->setText("robin.k2");
    page->signUpButton()->click();
    // The 409 names no fields, so the page puts its own sentence in the form-wide label. The phone
    // still reads "12", yet its earlier error is gone after the new attempt.
    ASSERT_TRUE(probe.waitFor([&] { return page->formErrorLabel()->isVisible(); })) << probe.describe().toStdString();
    EXPECT_EQ(page->formErrorLabel()->text(), "This device already has an account. Log in instead.");
    EXPECT_EQ(page->phoneField()->error(), std::nullopt);
    EXPECT_FALSE(account->signedIn());
}

TEST_F(SignUpTest, AMadeAccountGoesThroughTheDrillThePracticeAndTheAfterPageThenCloses) {
    open();
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.type("Your name *", "Robin"));
    ASSERT_TRUE(probe.type("Login handle *", "Robin.K"));
    ASSERT_TRUE(probe.type("Password *", "pass word"));
    ASSERT_TRUE(probe.click("Sign up", QAccessible::Button));
    LoginIdDrillPage* drill = nullptr;
    // The assignment inside the condition is intended: `drill` stays null while another page is on
    // top, and the wait ends once the cast succeeds.
    ASSERT_TRUE(probe.waitFor([&] { return (drill = qobject_cast<LoginIdDrillPage*>(nav->current()->widget())); }))
        << probe.describe().toStdString();
    ASSERT_TRUE(account->signedIn());
    const QString number = QString::number(account->account()->userId);

    EXPECT_FALSE(nav->maybePop()) << "back never leaves the drill";
    for (int i = 0; i < 5; ++i) {
        drill->mainEntry(i)->controller()->setText(number);
        drill->okButton(i)->click();
    }
    drill->nextButton()->click();
    // The second part has three rows. `mainEntry` now takes the handle, and the number has an
    // entry of its own; in the five rows before, `mainEntry` took the number.
    for (int i = 0; i < 3; ++i) {
        drill->numberEntry(i)->controller()->setText(number);
        drill->mainEntry(i)->controller()->setText(" robin.k ");
        drill->okButton(i)->click();
    }
    ASSERT_TRUE(probe.click("Next: a test login", QAccessible::Button));
    AfterSignUpPage* after = nullptr;
    ASSERT_TRUE(probe.waitFor([&] { return (after = qobject_cast<AfterSignUpPage*>(nav->current()->widget())); }));
    EXPECT_TRUE(practiceAsked);
    ASSERT_TRUE(probe.waitFor([&] { return !after->shownPin().isEmpty(); })) << "the first pin comes in by itself";
    EXPECT_EQ(after->shownPin(), pins->first().value_or(QString()));
    EXPECT_FALSE(probe.shows("Show my QR code")) << "without the QR page there is no button for it";
    // The sign-up's route stays unfinished beneath all these pages; its result comes only after
    // the last button.
    EXPECT_EQ(closed->done, false);

    ASSERT_TRUE(probe.click("Start using Velto One", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return closed->done; }));
    ASSERT_TRUE(closed->value && closed->value->has_value());
    EXPECT_EQ(closed->value->value(), QVariant(true));
    EXPECT_EQ(nav->depth(), 1);
    ASSERT_TRUE(probe.waitFor([&] { return prefs.getText(LoginPractice::kWelcomeName) == QString("Robin"); }));
}

TEST_F(SignUpTest, AWindowClosedDuringTheDrillEndsTheSignUpsPagesQuietly) {
    open();
    ScreenProbe probe(nav.get());
    fill("Robin", "robin.k", "secret");
    page->signUpButton()->click();
    ASSERT_TRUE(probe.waitFor([&] { return qobject_cast<LoginIdDrillPage*>(nav->current()->widget()) != nullptr; }));
    // The window goes while the drill is still open. Draining runs the steps left behind, so a
    // practice log-in opened too late would set the flag.
    nav.reset();
    Deferred::drain();
    EXPECT_FALSE(practiceAsked) << "no practice log-in opens on a window that is going";
    EXPECT_EQ(prefs.getText(LoginPractice::kWelcomeName), std::nullopt);
}

TEST_F(SignUpTest, TheAfterPageShowsAKnownPinAtOnceAndGoingBackMovesOn) {
    ASSERT_TRUE(testing_support::finish(account->signUp("", "Robin", "secret", "", "robin.k"))->done);
    ASSERT_TRUE(testing_support::finish(pins->refresh())->done);
    ASSERT_TRUE(pins->first().has_value());
    // Cleared after the refresh, so the last check counts only requests made while the page is
    // open.
    service.clearRequests();
    auto closedAfter = watch(nav->push(AfterSignUpPage::route(*pins)));
    auto* after = qobject_cast<AfterSignUpPage*>(nav->current()->widget());
    ASSERT_NE(after, nullptr);
    // Read without a wait: a pin that is already known must be there as soon as the page is built.
    EXPECT_EQ(after->shownPin(), *pins->first());
    ScreenProbe probe(nav.get());
    for (const QString& rule : AfterSignUpPage::rules) EXPECT_TRUE(probe.shows(rule)) << rule.toStdString();
    EXPECT_TRUE(nav->maybePop());
    ASSERT_TRUE(probe.waitFor([&] { return closedAfter->done; }));
    EXPECT_TRUE(service.requestsTo("GET", "/api/user/pins").isEmpty());
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// A sign-up the sign-in page handed over with a provider's account: the provider's row stands
// where the provider buttons would, its e-mail fills the field, and the sign-up goes to the
// service as a social one with the provider and its token.
TEST_F(SignUpTest, ASocialSignUpShowsItsProviderFillsTheEmailAndSignsUpWithTheToken) {
    // `getToken` stays unset because the token is handed over with `SocialSignUp`. The service
    // must receive the id, while the row on the page shows the name.
    SocialProvider provider;
    provider.id = QStringLiteral("testid");
    provider.name = QStringLiteral("Test ID");
    const struct {
        QString email;
        QString row;
    } cases[] = {
        {QStringLiteral("robin@example.org"), QStringLiteral("Signing up with Test ID: robin@example.org")},
        {QString(), QStringLiteral("Signing up with your Test ID account")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        closed = watch(nav->push(PageRoute::of([&] {
            return page = new SignUpPage(*account, *pins, *practice, SocialSignUp{c.email, provider, QStringLiteral("tok-1")});
        })));
        ScreenProbe probe(nav.get());
        ASSERT_TRUE(probe.waitFor([&] { return probe.shows(c.row); })) << probe.texts().join(" | ").toStdString();
        EXPECT_EQ(page->emailField()->text(), c.email);
        // The e-mail is passed again because `fill` would otherwise empty the field.
        fill(QStringLiteral("Robin"), QStringLiteral("robin.k"), QStringLiteral("pass word"), c.email);
        // Requests of both rounds stay on the service's list, so the wait is for one more than
        // before: 0 to 1, then 1 to 2. `last()` picks this round's.
        const int before = requestsTo("POST", "/api/device/social");
        ASSERT_TRUE(probe.click("Sign up", QAccessible::Button));
        ASSERT_TRUE(probe.waitFor([&] { return requestsTo("POST", "/api/device/social") == before + 1; }));
        const Json body = json::parse(service.requestsTo("POST", "/api/device/social").last().body).value_or(Json());
        EXPECT_EQ(json::toText(body["provider"]), "testid");
        EXPECT_EQ(json::toText(body["token"]), "tok-1");
        EXPECT_EQ(json::toText(body["publicHandle"]), "robin.k");
        EXPECT_EQ(requestsTo("POST", "/api/device/register"), 0) << "never the plain sign-up";
        // This sign-up ends in a form-wide error. Waiting for it lets the call finish before the
        // page is taken away for the next round.
        ASSERT_TRUE(probe.waitFor([&] { return page->formErrorLabel()->isVisible(); }));
        nav->maybePop();
        settleEventLoop();
    }
}

}  // namespace
}  // namespace velto
