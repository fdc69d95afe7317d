#pragma once
// The device key manager's service calls made through the service client, with the device
// token of the signed-in device. The account supplies the token and the login handle of its
// profile (the default backup PIN is built from it).
#include "api_client/src/api_client.h"
#include "e2e/src/device_keys_calls.h"

#include <functional>

namespace velto {

class DeviceKeysApiCalls : public DeviceKeysCalls {
public:
    using LoginHandle = std::function<QCoro::Task<std::optional<QString>>()>;

    DeviceKeysApiCalls(ApiClient& client, std::function<QString()> token, LoginHandle loginHandle);

    QCoro::Task<> putDeviceKey(QString publicKey) override;
    QCoro::Task<bool> putDeviceList(QString listJson, bool reset) override;
    QCoro::Task<Json> deviceList(qint64 userId) override;
    QCoro::Task<std::optional<KeyBackupAnswer>> keyBackup() override;
    QCoro::Task<> putKeyBackup(QString backup, bool ownPin) override;
    QCoro::Task<Json> keyBundles() override;
    QCoro::Task<> postKeyBundle(qint64 toDeviceId, QString bundle) override;
    QCoro::Task<> deleteKeyBundle(qint64 id) override;
    QCoro::Task<Json> group(qint64 groupId) override;
    QCoro::Task<> postMessage(QString to, QString body) override;
    QCoro::Task<std::optional<QString>> loginHandle() override;

private:
    ApiClient::GetOptions getOptions() const;
    ApiClient::PostOptions postOptions() const;

    ApiClient& client_;
    std::function<QString()> token_;
    LoginHandle loginHandle_;
};

}  // namespace velto
