/*
 * Gives each test a freshly started in-process service, an account whose client points at it, and
 * preferences and secure storage of its own. SetUp ends with the account loaded but nobody signed
 * in; a test calls signUp for that. The device id and ApiClient::accountId are process-wide, so
 * they are reset around each test and would otherwise carry over into the next one. otherMember
 * adds a second member on the same service without disturbing the first one's device.
 */
#pragma once
// A signed-in account against an in-process test service, for the member services' tests.
#include "account/src/services/velto_account.h"
#include "account_test_support.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "api_client/src/shared_http.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "test_service.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace velto::testing_support {

class SignedInTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceId::forgetForTest();
        ASSERT_TRUE(service.start());
        account = std::make_unique<VeltoAccount>(prefs, secure, newClient());
        ASSERT_TRUE(finish(account->load())->done);
    }
    void TearDown() override {
        // The account goes while the service it talks to is still alive.
        account.reset();
        ApiClient::accountId = 0;
    }

    std::unique_ptr<ApiClient> newClient() const {
        return std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
    }
    // Signs this device up as a new member; its user id.
    qint64 signUp(const QString& handle) {
        auto made = finish(account->signUp(handle + "@example.com", "Name " + handle, "pw-" + handle, "", handle));
        EXPECT_TRUE(made->value.has_value());
        return made->value ? (*made->value).userId : 0;
    }
    // A second member with a device (and device id) of its own; its bearer token.
    QString otherMember(qint64& userId, const QString& handle) {
        // The cached device id is dropped so that the second account loads one from prefs2 instead
        // of sharing the first device's.
        DeviceId::forgetForTest();
        VeltoAccount other(prefs2, secure2, newClient());
        finish(other.load());
        auto made = finish(other.signUp(handle + "@example.com", "", "pw-" + handle, "", handle));
        DeviceId::forgetForTest();
        // Puts the first device's id back from prefs; without this, later calls of the fixture's
        // account would run under the second device's id.
        finish(DeviceId::load(prefs));
        userId = made->value ? (*made->value).userId : 0;
        return made->value ? (*made->value).deviceToken : QString();
    }
    int callsTo(const QString& method, const QString& path) const { return int(service.requestsTo(method, path).size()); }

    // Must stay above the preferences, whose paths are built from it during construction.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    Preferences prefs2{dir.filePath("other-preferences.json")};
    MemorySecureStore secure;
    MemorySecureStore secure2;
    TestService service;
    std::unique_ptr<VeltoAccount> account;
};

}  // namespace velto::testing_support
