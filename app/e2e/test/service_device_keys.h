#pragma once
// One device's real key manager against the local test service over real HTTP: its own secure
// store and service client, registered with the service under a token of its own and watching
// a fixed account. The e2e service tests, the safety-number dialog's test and the gallery use it.
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "e2e/src/device_keys.h"
#include "e2e/src/device_keys_api_calls.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "wait_on_events.h"

#include <QTest>
#include <chrono>

namespace velto::testing_support {

struct ServiceDeviceKeys {
    // `store` may be another device's, for a device that starts again over what was kept. With
    // `handleFromProfile` the login handle is the service's "public_handle" of the account (which
    // must then be in the service's account book), as the app reads it; else there is none.
    ServiceDeviceKeys(TestService& service, qint64 userId, const QString& deviceId, SecureStore* kept = nullptr,
                      bool handleFromProfile = false)
        : token("token-" + QString::number(userId) + "-" + deviceId),
          api(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10)),
          calls(api, [this] { return token; },
                handleFromProfile ? DeviceKeysApiCalls::LoginHandle([this] { return profileHandle(); })
                                  : DeviceKeysApiCalls::LoginHandle()),
          keys(kept ? *kept : store, calls),
          account{userId, deviceId.toLongLong(), token} {
        service.devices().add(ServiceDevice{token, userId, deviceId});
        keys.identity().watch([this] { return account; });
        settled = settle();
    }
    // Lets the background work the manager started (its key, its first list, a backup) run to
    // its end. A backup's key derivation runs on a worker thread for a while, long under a
    // sanitizer on a busy machine; the wait ends as soon as the work is over.
    bool settle() {
        return waitOnEvents([this] { return keys.runningInBackground() == 0; }, std::chrono::seconds(120));
    }

    QCoro::Task<std::optional<QString>> profileHandle() {
        ApiClient::GetOptions options;
        options.token = token;
        auto getting = api.get(QStringLiteral("/api/user"), options);
        const Json profile = co_await getting;
        const QString handle = json::text(profile, "public_handle");
        co_return handle.isEmpty() ? std::nullopt : std::optional<QString>(handle);
    }

    QString token;
    ApiClient api;
    DeviceKeysApiCalls calls;
    MemorySecureStore store;
    DeviceKeys keys;
    KeysAccount account;
    bool settled = false;
};

}  // namespace velto::testing_support
