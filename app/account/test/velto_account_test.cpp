// The signed-in account against the local test service: load and automatic sign-in by key,
// refused-token recovery, log-out, deletion, kept documents across accounts and the
// suspension banner.
#include "account/src/services/kept_json.h"
#include "account/src/services/velto_account.h"
#include "account_test_support.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "api_client/src/shared_http.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::waitUntil;

// Each test gets its own preference file, in-memory secure store, service and account. The device
// id, ApiClient::accountId and the hooks live outside the fixture, so they have to be put back
// between tests.
class VeltoAccountTest : public ::testing::Test {
protected:
    // The service starts first because the account's client needs its base URL. A failed start
    // ends SetUp at the assertion, so the test body does not run with a null account.
    void SetUp() override {
        DeviceId::forgetForTest();
        ASSERT_TRUE(service.start());
        account = std::make_unique<VeltoAccount>(
            prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10)));
        // Records the signed-in state at each notification, so a test can check both how many
        // changes came and in which order.
        QObject::connect(account.get(), &VeltoAccount::changed, [this] { heard.push_back(account->signedIn()); });
    }
    // The account goes while the stores and the service it uses still exist. accountId is static,
    // so without the reset the next test would send this test's id in its headers.
    void TearDown() override {
        account.reset();
        ApiClient::accountId = 0;
    }

    DeviceAccount signUp(const QString& handle) {
        auto made = finish(account->signUp(handle + "@example.com", "Name " + handle, "pw-" + handle, "", handle));
        EXPECT_TRUE(made->value.has_value());
        return made->value.value_or(DeviceAccount());
    }
    int callsTo(const QString& method, const QString& path) const { return int(service.requestsTo(method, path).size()); }

    // Declared before prefs, whose path is built from it; members are initialised in declaration
    // order.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    TestService service;
    std::unique_ptr<VeltoAccount> account;
    std::vector<bool> heard;
    ScopedRestore<VeltoAccount::Hooks> accountHooks{VeltoAccount::hooks};
};

TEST_F(VeltoAccountTest, StoredAccountWithoutAReadableTokenSignsInByKeyAtLoad) {
    ASSERT_TRUE(finish(account->load())->done);
    const DeviceAccount made = signUp("robin");
    // Next start: the ids and the key are stored, the token is gone.
    VeltoAccount restarted(prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10)));
    ASSERT_TRUE(finish(account->logOut(true, false))->done);
    // Written after the log-out, which clears the stored account. Both accounts share these
    // stores, so restarted finds the entries at its first load.
    prefs.setInt("account_user_id", made.userId);
    prefs.setInt("account_device_id", made.deviceId);
    ASSERT_TRUE(finish(secure.write("account_user_key", made.userKey))->done);
    std::vector<bool> states;
    QObject::connect(&restarted, &VeltoAccount::changed, [&] { states.push_back(restarted.signedIn()); });

    // Nothing has called load() on restarted, so ensure() has to do the loading and the key
    // sign-in itself.
    auto ensured = finish(restarted.ensure());
    // The outer optional says that the task finished with a result, the inner one that there is an
    // account.
    ASSERT_TRUE(ensured->value && ensured->value->has_value());
    EXPECT_TRUE(restarted.signedIn());
    EXPECT_EQ((*ensured->value)->userId, made.userId);
    EXPECT_NE((*ensured->value)->deviceToken, made.deviceToken);
    // The first change comes while the loaded account still has no token, the other two once the
    // key has brought a new one.
    EXPECT_EQ(states, std::vector<bool>({false, true, true}));
    EXPECT_EQ(ApiClient::accountId, made.userId);
    EXPECT_EQ(restarted.passwordSignIns(), 0);
    EXPECT_EQ(callsTo("POST", "/api/device/keysignin"), 1);
}

// Ids alone still count as an account: ensure() returns it and its id goes into
// ApiClient::accountId, but signedIn() stays false. With no token or key to offer, no request is
// sent.
TEST_F(VeltoAccountTest, StoredAccountWithNeitherTokenNorKeyStaysSignedOutWithItsId) {
    prefs.setInt("account_user_id", 9);
    prefs.setInt("account_device_id", 2);
    auto ensured = finish(account->ensure());
    ASSERT_TRUE(ensured->value && ensured->value->has_value());
    EXPECT_FALSE(account->signedIn());
    EXPECT_EQ(ApiClient::accountId, 9);
    EXPECT_EQ(service.requests().size(), 0);
}

TEST_F(VeltoAccountTest, RefusedCurrentTokenLogsOutAndSignsInAgainByKeyOnce) {
    ASSERT_TRUE(finish(account->load())->done);
    const DeviceAccount made = signUp("robin");
    // The service forgets the token while the account still holds it, so the next call with it is
    // refused. Clearing the requests and heard limits the counts below to the recovery.
    service.devices().remove(made.deviceToken);
    service.clearRequests();
    heard.clear();

    // The 401 reaches the account through the client's unauthorized hook and starts the recovery;
    // the caller still gets its error.
    auto call = finish(account->service().user(made.deviceToken));
    EXPECT_TRUE(call->error);
    // Joins the recovery already under way. A second run would show up as a second logout or
    // keysignin request below.
    auto joined = finish(account->recoverFromBadToken());
    EXPECT_TRUE(joined->done);
    // signedIn() alone would not do, since it is also true with the old token before the recovery
    // starts.
    ASSERT_TRUE(waitUntil([&] { return account->signedIn() && account->account()->deviceToken != made.deviceToken; }));
    EXPECT_EQ(account->account()->userId, made.userId);
    EXPECT_EQ(callsTo("POST", "/api/device/logout"), 1);
    EXPECT_EQ(callsTo("POST", "/api/device/keysignin"), 1);
    // Notified at the log-out, at the adopt and when the recovery ends.
    EXPECT_EQ(heard, std::vector<bool>({false, true, true}));
    EXPECT_EQ(secure.values().value("account_device_token"), account->account()->deviceToken);
    EXPECT_FALSE(finish(account->service().user(account->account()->deviceToken))->error);
}

TEST_F(VeltoAccountTest, OtherRefusalsChangeNothing) {
    ASSERT_TRUE(finish(account->load())->done);
    const DeviceAccount made = signUp("robin");
    service.clearRequests();
    ApiException otherText(ApiError::refused, "Log in again to carry on.", 401);
    ApiException signInFirst(ApiError::refused, "Sign In First", 401);
    // Each call misses one condition for recovery: first the wording is wrong though the token is
    // current, then the wording fits but the token is an older one, then it is empty.
    ApiClient::hooks.onUnauthorized(otherText, made.deviceToken);
    ApiClient::hooks.onUnauthorized(signInFirst, "an older token");
    ApiClient::hooks.onUnauthorized(signInFirst, "");
    // A recovery would run through the event loop, so the loop is drained first; otherwise the
    // checks could pass before a wrongly started request went out.
    settleEventLoop();
    EXPECT_EQ(account->account(), made);
    EXPECT_EQ(service.requests().size(), 0);
}

TEST_F(VeltoAccountTest, LogOutRemovesTokenKeyAndKeptDocumentsAndTellsTheService) {
    ASSERT_TRUE(finish(account->load())->done);
    const DeviceAccount made = signUp("robin");
    // Gives the log-out a kept document to remove; the check on the "velto.kept." prefix below
    // would otherwise prove nothing.
    KeptJson::write(prefs, KeptJson::accountKey(made.userId, "profile"), Json{{"a", 1}});
    heard.clear();
    ASSERT_TRUE(finish(account->logOut())->done);
    EXPECT_FALSE(account->signedIn());
    EXPECT_EQ(heard, std::vector<bool>({false}));
    EXPECT_TRUE(secure.values().isEmpty());
    EXPECT_FALSE(prefs.contains("account_user_id"));
    EXPECT_TRUE(prefs.keys("velto.kept.").isEmpty());
    EXPECT_EQ(ApiClient::accountId, 0);
    EXPECT_FALSE(service.devices().byToken(made.deviceToken));
    const auto logout = service.requestsTo("POST", "/api/device/logout");
    ASSERT_EQ(logout.size(), 1);
    // Checks that the service accepted the log-out, not merely that a request was sent.
    EXPECT_EQ(logout[0].status, 200);
}

TEST_F(VeltoAccountTest, AnotherAccountReplacesTheOldOneAndForgetsItsDocuments) {
    ASSERT_TRUE(finish(account->load())->done);
    const DeviceAccount kim = signUp("kim");
    ASSERT_TRUE(finish(account->logOut())->done);
    const DeviceAccount robin = signUp("robin");
    KeptJson::write(prefs, KeptJson::accountKey(robin.userId, "pins"), Json::array());
    service.clearRequests();
    // Signing in to the same account again keeps its documents, and the upper-cased key shows that
    // letter case does not matter.
    ASSERT_TRUE(finish(account->keySignIn(robin.userId, robin.userKey.toUpper()))->value);
    EXPECT_TRUE(prefs.contains(KeptJson::accountKey(robin.userId, "pins")));

    // Signs in over robin without a log-out. The change of user id is what drops robin's
    // documents, and no logout request goes out for it.
    auto kimAgain = finish(account->signIn("kim", "", "pw-kim", {}, true));
    ASSERT_TRUE(kimAgain->value);
    EXPECT_EQ(account->account()->userId, kim.userId);
    EXPECT_FALSE(prefs.contains(KeptJson::accountKey(robin.userId, "pins")));
    EXPECT_EQ(callsTo("POST", "/api/device/logout"), 0);
    // Two sign-ups and kim's later password sign-in make 3; the key sign-in is not counted.
    EXPECT_EQ(account->passwordSignIns(), 3);
}

TEST_F(VeltoAccountTest, DeleteSignsOutOnSuccessOnlyAndKeepsTheAccountOtherwise) {
    ASSERT_TRUE(finish(account->load())->done);
    signUp("robin");
    auto wrong = finish(account->deleteAccount(QString("not the password")));
    EXPECT_TRUE(wrong->error);
    EXPECT_TRUE(account->signedIn());

    // A refused token is a failure like any other: the account may well still be there.
    service.injectFault("POST", "/api/user/delete", ServiceFault::answer(401, Json{{"error", "gone"}}).times(1));
    EXPECT_TRUE(finish(account->deleteAccount(QString("pw-robin")))->error);
    EXPECT_TRUE(account->signedIn());

    // The injected fault covered one answer only, so this attempt reaches the service. Success
    // signs out locally without a separate logout request.
    EXPECT_FALSE(finish(account->deleteAccount(QString("pw-robin")))->error);
    EXPECT_FALSE(account->signedIn());
    EXPECT_EQ(callsTo("POST", "/api/device/logout"), 0);
}

TEST_F(VeltoAccountTest, TheLoginNumberShownAfterSignUpLogsIn) {
    ASSERT_TRUE(finish(account->load())->done);
    const DeviceAccount kim = signUp("kim");
    // The login number is the user id in decimal. signIn takes it as text beside the handle, and
    // the account switch test shows that it may be empty.
    const QString number = QString::number(kim.userId);
    EXPECT_EQ(*finish(account->practiceLogin("kim", number, "pw-kim"))->value, std::nullopt);
    ASSERT_TRUE(finish(account->logOut())->done);
    auto again = finish(account->signIn("kim", number, "pw-kim", {}, true));
    ASSERT_TRUE(again->value) << "a second device signs in with the number, handle and password";
    EXPECT_EQ(account->account()->userId, kim.userId);
}

TEST_F(VeltoAccountTest, SuspensionBannerAtMostOncePerTenMinutesWithLogOutWhenSignedIn) {
    std::vector<std::optional<VeltoAccount::BannerAction>> shown;
    bool overlay = false;
    // The sticky banner goes up only once there is an overlay.
    struct Banner final : VeltoAccount::Banner {
        Banner(std::vector<std::optional<VeltoAccount::BannerAction>>& shown, const bool& overlay) : shown(shown), overlay(overlay) {}
        // Returns whether the banner went up. The account starts its ten minutes only on true, so
        // a report that could not be shown does not hold back the next one.
        bool showSticky(const QString&, std::optional<VeltoAccount::BannerAction> action) override {
            if (overlay) shown.push_back(action);
            return overlay;
        }
        bool showing(const QString&) const override { return false; }
        void hide(const QString&) override {}
        void showPassing(const QString&) override {}
        std::vector<std::optional<VeltoAccount::BannerAction>>& shown;
        const bool& overlay;
    } banner{shown, overlay};
    // Declared after banner, so it is destroyed first and the hooks do not keep a pointer to a
    // dead local.
    ScopedRestore withBanner(VeltoAccount::hooks, [&](VeltoAccount::Hooks& hooks) { hooks.banner = &banner; });
    VirtualTime time;
    prefs.setInt("account_user_id", 9);
    prefs.setInt("account_device_id", 2);
    ASSERT_TRUE(finish(account->load())->done);
    const ApiException suspension(ApiError::refused, "Your account is suspended", 403);
    ApiClient::hooks.onSuspended(suspension);  // no overlay yet: nothing shown, no time kept
    overlay = true;
    ApiClient::hooks.onSuspended(suspension);
    // The first banner shows at 0 s, the report at 599 s is held back and the one at 600 s shows
    // again, which makes the two entries counted below.
    time.advance(std::chrono::seconds(599));
    ApiClient::hooks.onSuspended(suspension);
    time.advance(std::chrono::seconds(1));
    ApiClient::hooks.onSuspended(suspension);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[0].has_value());  // signed out: no "Log out"
}

TEST(VeltoAccountReaders, NeedsSignUpDeviceTakenAndTokenRefused) {
    ApiException needs(ApiError::missing, "no account", 404);
    needs.data = Json{{"needsSignUp", true}};
    // An empty string means that sign-up is needed but no email came with the answer; nullopt
    // means that no sign-up is needed, even when an email is present.
    EXPECT_EQ(VeltoAccount::needsSignUp(needs), QString(""));
    needs.data["email"] = "a@b.c";
    EXPECT_EQ(VeltoAccount::needsSignUp(needs), QString("a@b.c"));
    needs.data["needsSignUp"] = false;
    EXPECT_EQ(VeltoAccount::needsSignUp(needs), std::nullopt);
    EXPECT_TRUE(VeltoAccount::isDeviceTaken(ApiException(ApiError::refused, "this device is registered to another user", 409)));
    // The text alone is not enough: the error must be an ApiException.
    EXPECT_FALSE(VeltoAccount::isDeviceTaken(std::runtime_error("this device is registered to another user")));
    // The wording matches in any letter case and with words after it, but only with status 401;
    // the same text with 403 does not count.
    EXPECT_TRUE(VeltoAccount::isTokenRefused(ApiException(ApiError::refused, "SIGN IN FIRST please", 401)));
    EXPECT_FALSE(VeltoAccount::isTokenRefused(ApiException(ApiError::refused, "sign in first", 403)));
}

}  // namespace
}  // namespace velto
