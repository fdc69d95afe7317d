#pragma once
// A signed-in member and a second member with a device of their own, against the local test
// service, for the member services' tests; and running a task to its end.
#include "account/src/services/account_service.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "api_client/src/shared_http.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velto::members_test {

template <typename T>
T finish(QCoro::Task<T> task) {
    return waitForTask(std::move(task));
}

inline bool waitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

class SignedInTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceId::forgetForTest();
        ASSERT_TRUE(service.start());
        account = std::make_unique<VeltoAccount>(prefs, secure, newClient());
        finish(account->load());
    }
    void TearDown() override {
        // Work started by the test ends before the account and its client go.
        waitUntil([this] {
            for (const LoggedRequest& request : service.requests())
                if (request.status == 0) return false;
            return true;
        });
        settleEventLoop();
        account.reset();
        ApiClient::accountId = 0;
    }

    std::unique_ptr<ApiClient> newClient() const {
        return std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
    }
    qint64 signUp(const QString& handle) {
        const DeviceAccount made =
            finish(account->signUp(handle + "@example.com", "Name " + handle, "pw-" + handle, "", handle));
        return made.userId;
    }
    // A second member with a device of its own, who may set a picture; their user id.
    qint64 otherMember(const QString& handle) {
        DeviceId::forgetForTest();
        VeltoAccount other(otherPrefs, otherSecure, newClient());
        finish(other.load());
        const DeviceAccount made = finish(other.signUp(handle + "@example.com", "", "pw-" + handle, "", handle));
        DeviceId::forgetForTest();
        finish(DeviceId::load(prefs));
        tokens[made.userId] = made.deviceToken;
        return made.userId;
    }
    void setPicture(qint64 userId, const QByteArray& bytes) {
        AccountService pictures(*clients.emplace_back(newClient()));
        finish(pictures.uploadPicture(tokens.value(userId), bytes));
    }
    void removePicture(qint64 userId) {
        AccountService pictures(*clients.emplace_back(newClient()));
        finish(pictures.removePicture(tokens.value(userId)));
    }
    int callsTo(const QString& method, const QString& path) const { return int(service.requestsTo(method, path).size()); }

    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    Preferences otherPrefs{dir.filePath("other-preferences.json")};
    MemorySecureStore secure;
    MemorySecureStore otherSecure;
    TestService service;
    std::unique_ptr<VeltoAccount> account;
    QHash<qint64, QString> tokens;
    std::vector<std::unique_ptr<ApiClient>> clients;
};

}  // namespace velto::members_test
