// The signed-in account end to end: the test service program and one client driver, which
// signs up, restarts on the same folder, recovers from a revoked token by its account key and
// logs out.
#include "members_fixture.h"

#include <QDir>
#include <QFile>
#include <gmock/gmock.h>

namespace velto {
namespace {

Json readJson(const QString& path) { return json::readJsonFile(path).value_or(Json::object()); }

class AccountEndToEnd : public MembersFixture {};

TEST_F(AccountEndToEnd, SignUpRestartRecoverFromARevokedTokenAndLogOut) {
    auto driver = device();
    const AccountState signedUp = driver->signUp(NewMember{"robin@example.com", "Robin", "first pw", "robin"});
    const qint64 userId = signedUp.userId;
    const QString firstToken = signedUp.tokenTag;
    ASSERT_GT(userId, 0);
    EXPECT_TRUE(signedUp.signedIn);
    EXPECT_TRUE(signedUp.hasKey);
    driver->keep("profile", Json{{"nickname", "Robin"}});

    // A fresh process on the same folder is signed in without a password.
    driver->restart();
    const AccountState restarted = driver->account();
    EXPECT_TRUE(restarted.signedIn);
    EXPECT_EQ(restarted.userId, userId);
    EXPECT_EQ(restarted.passwordSignIns, 0);

    // The service refuses the token during a call: the driver logs out and signs in again
    // with its account key, and the new token works.
    ASSERT_TRUE(service.control("/test/account/revoke", Json{{"userId", userId}}));
    EXPECT_THAT(driver->callUserRefusal().toStdString(), ::testing::StartsWith("user: 401 "));
    const auto renewed = driver->accountChangeWhere([&](const AccountState& state) {
        return state.signedIn && state.tokenTag != firstToken;
    });
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->userId, userId);
    EXPECT_EQ(driver->callUser(), "Robin");

    // A token revoked while the driver is stopped: the next start renews it by key.
    const QString secondToken = renewed->tokenTag;
    // The device keys' own calls after the new sign-in are over before the token goes.
    driver->keys();
    ASSERT_TRUE(service.control("/test/account/revoke", Json{{"userId", userId}}));
    driver->restart();
    driver->account();
    EXPECT_TRUE(driver->accountChangeWhere([&](const AccountState& state) {
        return state.signedIn && state.tokenTag != firstToken && state.tokenTag != secondToken;
    }));

    // Log-out leaves neither token, key nor kept documents behind.
    EXPECT_FALSE(driver->logOut().signedIn);
    const Json secrets = readJson(QDir(driver->home()).filePath("test-only-secure-store.json"));
    EXPECT_FALSE(secrets.contains("account_device_token"));
    EXPECT_FALSE(secrets.contains("account_user_key"));
    const Json prefs = readJson(QDir(driver->home()).filePath("support/preferences.json"));
    EXPECT_FALSE(prefs.contains("account_user_id"));
    for (const auto& [key, value] : prefs.items()) EXPECT_FALSE(QString::fromStdString(key).startsWith("velto.kept.")) << key;
    QFile prefsFile(QDir(driver->home()).filePath("support/preferences.json"));
    ASSERT_TRUE(prefsFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(prefsFile.readAll().contains("first pw"));

    driver->quit();
}

}  // namespace
}  // namespace velto
