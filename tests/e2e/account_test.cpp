// The signed-in account end to end: the test service program and one client driver, which
// signs up, restarts on the same folder, recovers from a revoked token by its account key and
// logs out.
#include "driver_process.h"
#include "service_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace velto {
namespace {

Json readJson(const QString& path) { return json::readJsonFile(path).value_or(Json::object()); }

// The next account event of the driver that satisfies `wanted`.
std::optional<Json> waitForAccount(DriverProcess& driver, const std::function<bool(const Json&)>& wanted) {
    for (int i = 0; i < 20; ++i) {
        const auto event = driver.waitForEvent("account_changed");
        if (!event) return std::nullopt;
        if (wanted(*event)) return event;
    }
    return std::nullopt;
}

TEST(AccountEndToEnd, SignUpRestartRecoverFromARevokedTokenAndLogOut) {
    ServiceProcess service(VELTO_TEST_SERVICE);
    ASSERT_TRUE(service.start());
    QTemporaryDir home;
    DriverProcess driver(VELTO_CLIENT_DRIVER);
    ASSERT_TRUE(driver.start(service.baseUrl(), home.path()));

    driver.send(R"(signup {"email": "robin@example.com", "name": "Robin", "password": "first pw", "handle": "robin"})");
    const auto signedUp = driver.waitForEvent("signed_in");
    ASSERT_TRUE(signedUp) << driver.standardError().constData();
    const qint64 userId = json::integerOr(*signedUp, "userId");
    const QString firstToken = json::text(*signedUp, "tokenTag");
    EXPECT_GT(userId, 0);
    EXPECT_TRUE(json::flag(*signedUp, "signedIn"));
    EXPECT_TRUE(json::flag(*signedUp, "hasKey"));
    driver.send(R"(keep {"name": "profile", "value": {"nickname": "Robin"}})");
    ASSERT_TRUE(driver.waitForEvent("kept"));

    // A fresh process on the same folder is signed in without a password.
    driver.send("restart");
    ASSERT_TRUE(driver.waitForEvent("restarted"));
    driver.send("account");
    const auto restarted = driver.waitForEvent("account");
    ASSERT_TRUE(restarted) << driver.standardError().constData();
    EXPECT_TRUE(json::flag(*restarted, "signedIn"));
    EXPECT_EQ(json::integerOr(*restarted, "userId"), userId);
    EXPECT_EQ(json::integerOr(*restarted, "passwordSignIns"), 0);

    // The service refuses the token during a call: the driver logs out and signs in again
    // with its account key, and the new token works.
    ASSERT_TRUE(service.control("/test/account/revoke", Json{{"userId", userId}}));
    // (Waits take events in order, and the recovery may start before the call's error is out.)
    driver.send("call_user");
    const auto renewed = waitForAccount(driver, [&](const Json& event) {
        return json::flag(event, "signedIn") && json::text(event, "tokenTag") != firstToken;
    });
    ASSERT_TRUE(renewed) << driver.standardError().constData();
    EXPECT_EQ(json::integerOr(*renewed, "userId"), userId);
    driver.send("call_user");
    const auto user = driver.waitForEvent("user");
    ASSERT_TRUE(user) << driver.standardError().constData();
    EXPECT_EQ(json::text(*user, "nickname"), "Robin");

    // A token revoked while the driver is stopped: the next start renews it by key.
    const QString secondToken = json::text(*renewed, "tokenTag");
    // The device keys' own calls after the new sign-in are over before the token goes.
    driver.send("keys");
    ASSERT_TRUE(driver.waitForEvent("keys"));
    ASSERT_TRUE(service.control("/test/account/revoke", Json{{"userId", userId}}));
    driver.send("restart");
    ASSERT_TRUE(driver.waitForEvent("restarted"));
    driver.send("account");
    const auto third = waitForAccount(driver, [&](const Json& event) {
        return json::flag(event, "signedIn") && json::text(event, "tokenTag") != secondToken;
    });
    ASSERT_TRUE(third) << driver.standardError().constData();

    // Log-out leaves neither token, key nor kept documents behind.
    driver.send("logout");
    const auto out = driver.waitForEvent("logged_out");
    ASSERT_TRUE(out);
    EXPECT_FALSE(json::flag(*out, "signedIn"));
    const Json secrets = readJson(QDir(home.path()).filePath("test-only-secure-store.json"));
    EXPECT_FALSE(secrets.contains("account_device_token"));
    EXPECT_FALSE(secrets.contains("account_user_key"));
    const Json prefs = readJson(QDir(home.path()).filePath("support/preferences.json"));
    EXPECT_FALSE(prefs.contains("account_user_id"));
    for (const auto& [key, value] : prefs.items()) EXPECT_FALSE(QString::fromStdString(key).startsWith("velto.kept.")) << key;
    QFile prefsFile(QDir(home.path()).filePath("support/preferences.json"));
    ASSERT_TRUE(prefsFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(prefsFile.readAll().contains("first pw"));

    driver.send("quit");
    EXPECT_EQ(driver.waitForExit(), 0);
}

}  // namespace
}  // namespace velto
