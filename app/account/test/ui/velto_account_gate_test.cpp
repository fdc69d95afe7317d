// The account gate on the root navigator against the local test service: loading, then the
// welcome page or the signed-in app; the welcome page's buttons open the registered pages; the
// open flag follows one frame later; a gate closed while the account loads is left alone.
#include "account/src/services/velto_account.h"
#include "account/src/ui/account_pages.h"
#include "account/src/ui/account_welcome_page.h"
#include "account/src/ui/velto_account_gate.h"
#include "account_test_support.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "api_client/src/shared_http.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/neon_icon.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/friendly_error.h"
#include "ui/src/page_frame.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::waitUntil;

// The service's refusal carries only a flag, so this sentence has to come from the client.
const QString kOwnerRefusal = "This phone was logged out by the account's owner.";

// The fixture leaves the account unloaded, because opening the gate is what starts the load. The
// open flag is static and shared by all tests, so it is reset before and after each one.
class GateTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceId::forgetForTest();
        ASSERT_TRUE(service.start());
        account = makeAccount();
        VeltoAccountGate::open().setValue(false);
        nav = std::make_unique<Navigator>();
        nav->resize(420, 760);
        nav->show();
    }
    void TearDown() override {
        // The gate goes before the account it refers to. Deferred steps run next, and the flag is
        // reset last, because such a step may still change it.
        nav.reset();
        Deferred::drain();
        account.reset();
        ApiClient::accountId = 0;
        VeltoAccountGate::open().setValue(false);
    }

    // Each account made here reads the same preferences and secure store, so a second one finds
    // what was stored, as after a restart of the app.
    std::unique_ptr<VeltoAccount> makeAccount() {
        return std::make_unique<VeltoAccount>(
            prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10)));
    }

    VeltoAccountGate* openGate() {
        VeltoAccountGate::Content content{
            .signedIn = [this](QWidget* parent) {
                // Counts how often the gate builds the app, so that tests can tell a kept child
                // from a rebuilt one.
                ++childBuilds;
                return new QLabel("The signed-in app", parent);
            },
            .title = "Velto One",
            .icon = "groups",
            .line = "Sign up or log in to chat with friends.",
        };
        nav->open(PageRoute::of([this, content] { return gate = new VeltoAccountGate(*account, content); }));
        return gate;
    }

    DeviceAccount signUp(const QString& handle) {
        // EXPECT is used because ASSERT returns without a value and fits only void functions. A
        // failed sign-up gives back an empty account.
        auto made = finish(account->signUp(handle + "@example.com", "Name " + handle, "pw-" + handle, "", handle));
        EXPECT_TRUE(made->value.has_value());
        return made->value.value_or(DeviceAccount());
    }

    // A member whose stored account has its key but no token: the next load signs in by key.
    void storeMemberWithKey() {
        // The member is first made for real and then logged out, so the service knows the key. The
        // new account object starts with nothing in memory, and the ids and key are written back
        // by hand without a token.
        ASSERT_TRUE(finish(account->load())->done);
        const DeviceAccount made = signUp("robin");
        ASSERT_TRUE(finish(account->logOut(true, false))->done);
        account = makeAccount();
        prefs.setInt("account_user_id", made.userId);
        prefs.setInt("account_device_id", made.deviceId);
        ASSERT_TRUE(finish(secure.write("account_user_key", made.userKey))->done);
        service.clearRequests();
    }

    // The null check comes first: before any page is made both sides could be null, and the
    // comparison alone would then be true.
    bool showsWelcome() const { return gate->welcomePage() && gate->shown() == gate->welcomePage(); }
    bool showsLoading() const { return gate->loadingPage() && gate->shown() == gate->loadingPage(); }

    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    TestService service;
    std::unique_ptr<VeltoAccount> account;
    std::unique_ptr<Navigator> nav;
    RouteRegistry::Scope registry;
    VeltoAccountGate* gate = nullptr;
    int childBuilds = 0;
};

TEST_F(GateTest, AStoredMemberSeesLoadingThenTheAppBuiltOnceAndOpenFollowsAFrameLater) {
    storeMemberWithKey();
    openGate();
    ASSERT_TRUE(showsLoading());
    EXPECT_EQ(gate->loadingPage()->stateText(), QString("Loading Velto One") + QChar(0x2026));
    bool sawWelcome = false;
    // Looks at the screen on every notice of the account, so a welcome page that flashes up
    // between loading and the app is caught even though it is gone by the end.
    QObject::connect(account.get(), &VeltoAccount::changed, gate, [&] { sawWelcome |= showsWelcome(); });

    ASSERT_TRUE(waitUntil([&] { return gate->shown() && gate->shown() == gate->signedInChild(); }));
    EXPECT_FALSE(sawWelcome);
    EXPECT_EQ(qobject_cast<QLabel*>(gate->signedInChild())->text(), "The signed-in app");
    ASSERT_TRUE(waitUntil([] { return VeltoAccountGate::open().value(); }));
    // Later notices of the same member keep the app as it is.
    emit account->changed();
    emit account->changed();
    EXPECT_EQ(childBuilds, 1);
}

TEST_F(GateTest, AnAccountLoadedAlreadyShowsTheWelcomePageWithNoLoadingPageMade) {
    // Nobody is stored and the load is over: the gate's first frame has only the welcome page
    // to build.
    ASSERT_TRUE(finish(account->load())->done);
    openGate();
    // Checked without a wait, because the first build must already have chosen the page.
    EXPECT_TRUE(showsWelcome());
    EXPECT_EQ(gate->loadingPage(), nullptr);
}

TEST_F(GateTest, ARefusedSilentSignInShowsWelcomeWithTheRefusalAndNoSignUp) {
    storeMemberWithKey();
    // The key is refused as logged out by the owner, which must end the silent sign-in on the
    // welcome page with only "Log in" left to press.
    service.injectFault("POST", "/api/device/keysignin", ServiceFault::answer(403, Json{{"loggedOutByOwner", true}}));
    openGate();
    EXPECT_TRUE(showsLoading());
    ASSERT_TRUE(waitUntil([&] { return showsWelcome(); }));
    AccountWelcomePage* welcome = gate->welcomePage();
    EXPECT_EQ(welcome->findChild<QLabel*>("welcomeTitle")->text(), "Velto One");
    EXPECT_EQ(welcome->findChild<QLabel*>("welcomeLine")->text(), "Sign up or log in to chat with friends.");
    EXPECT_EQ(welcome->findChild<NeonIcon*>()->icon(), "groups");
    EXPECT_EQ(welcome->refusalLabel()->text(), kOwnerRefusal);
    EXPECT_TRUE(welcome->refusalLabel()->isVisible());
    EXPECT_FALSE(welcome->signUpButton()->isEnabled());
    EXPECT_TRUE(welcome->logInButton()->isEnabled());
    // Runs any pending change of the flag first, so that a wrong opening could not slip in after
    // the check.
    Deferred::drain();
    EXPECT_FALSE(VeltoAccountGate::open().value());
    EXPECT_EQ(childBuilds, 0);
}

TEST_F(GateTest, LogInOpensTheRegisteredSignInPageAndSignUpWithoutAPageSaysSo) {
    QVariant argumentsGiven;
    RouteRegistry::add(accountPages::signIn, [&](const RouteSettings& settings, QWidget* parent) {
        argumentsGiven = settings.arguments;
        return new PageFrame("Log in", parent);
    });
    openGate();
    ASSERT_TRUE(waitUntil([&] { return showsWelcome(); }));
    AccountWelcomePage* welcome = gate->welcomePage();
    EXPECT_FALSE(welcome->refusalLabel()->isVisible());

    welcome->logInButton()->click();
    ASSERT_EQ(nav->depth(), 2);
    EXPECT_EQ(nav->current()->settings().name, accountPages::signIn);
    // Compared with `QVariant(false)` because a missing key would give an invalid QVariant, so the
    // page must be told outright that this is no practice.
    EXPECT_EQ(argumentsGiven.toMap().value(accountPages::practiceKey), QVariant(false));
    // One press, one page: the button waits while its page is open.
    EXPECT_FALSE(welcome->logInButton()->isEnabled());
    nav->pop(true);
    EXPECT_TRUE(welcome->logInButton()->isEnabled());

    // No sign-up page is registered in this test, so the depth stays at 1 and a banner tells why.
    // The button must come back, as there is no page whose closing would release it.
    welcome->signUpButton()->click();
    EXPECT_EQ(nav->depth(), 1);
    ASSERT_NE(NotificationBar::currentWidget(), nullptr);
    EXPECT_EQ(NotificationBar::currentWidget()->findChild<QLabel*>("bannerText")->text(), friendly_error::pageMissing);
    EXPECT_TRUE(welcome->signUpButton()->isEnabled());
}

TEST_F(GateTest, SignInAndOutPublishOpenOnceEachAFrameAfterTheScreenChanged) {
    openGate();
    ASSERT_TRUE(waitUntil([&] { return showsWelcome(); }));
    std::vector<bool> published;
    QObject::connect(&VeltoAccountGate::open(), &Listenable::changed, gate,
                     [&] { published.push_back(VeltoAccountGate::open().value()); });
    bool opened = false;
    // While the gate is closed this suspends at `whenOpen()`, and `opened` turns true only once
    // the flag has been published.
    auto waitOpen = [&]() -> QCoro::Task<> {
        co_await VeltoAccountGate::whenOpen();
        opened = true;
    };
    waitOpen();

    // A sign-up notifies several times; each build asks for true, and true comes once.
    std::optional<bool> openWhenChildShowed;
    // Keeps the flag's value from the first notice at which the app is on screen. It must still be
    // false there, which shows that the screen changes before the flag does.
    QObject::connect(account.get(), &VeltoAccount::changed, gate, [&] {
        if (!openWhenChildShowed && gate->shown() == gate->signedInChild())
            openWhenChildShowed = VeltoAccountGate::open().value();
    });
    signUp("kim");
    ASSERT_EQ(gate->shown(), gate->signedInChild());
    EXPECT_EQ(openWhenChildShowed, false);
    Deferred::drain();
    EXPECT_EQ(published, std::vector<bool>({true}));
    EXPECT_TRUE(opened);

    bool openedAgain = false;
    auto waitOpenAgain = [&]() -> QCoro::Task<> {
        co_await VeltoAccountGate::whenOpen();
        openedAgain = true;
    };
    // No drain stands between this call and the check, so a wait begun while open must not
    // suspend.
    waitOpenAgain();
    EXPECT_TRUE(openedAgain) << "completes at once while open";

    ASSERT_TRUE(finish(account->logOut(true, false))->done);
    EXPECT_TRUE(showsWelcome()) << "after a log-out the welcome page, not the loading page";
    Deferred::drain();
    // One entry for each change: true after the sign-up and false after the log-out, with no
    // repeats.
    EXPECT_EQ(published, std::vector<bool>({true, false}));
    EXPECT_EQ(childBuilds, 1);
}

TEST_F(GateTest, AGateClosedWhileTheAccountLoadsIsLeftAlone) {
    DebugLineCapture lines;
    storeMemberWithKey();
    service.injectFault("POST", "/api/device/keysignin", ServiceFault::delayed(std::chrono::minutes(5)));
    openGate();
    ASSERT_TRUE(showsLoading());
    // The load must have reached the service before the window closes; otherwise the gate would
    // not be waiting on anything.
    ASSERT_TRUE(waitUntil([&] { return service.heldCalls() == 1; }));
    nav.reset();  // the window closes with the gate on it while the service holds its answer
    service.answerDelayed();
    // The account outlives the gate and finishes its sign-in. The events and deferred steps run
    // next would reach a gate that still listened, and that would show as a build, an open flag or
    // a debug line.
    ASSERT_TRUE(waitUntil([&] { return account->signedIn(); }));
    QCoreApplication::processEvents();
    Deferred::drain();
    EXPECT_EQ(childBuilds, 0);
    EXPECT_FALSE(VeltoAccountGate::open().value());
    EXPECT_FALSE(lines.contains("account gate"));
}

}  // namespace
}  // namespace velto
