/*
 * Turns the key manager's calls into HTTP requests, each sent with the device token as it stands
 * when the request is built. Writes wait for the request to end, and reads hand the JSON on for
 * the caller to interpret. Two refusals count as answers: 409 on the device list and 404 on the
 * key backup. Other failures reach the caller as exceptions. The login handle comes from a
 * function given at construction.
 */
#include "e2e/src/device_keys_api_calls.h"

namespace velto {

namespace {

ApiClient::SendOptions allowEmpty() {
    ApiClient::SendOptions options;
    options.allowEmpty = true;
    return options;
}

}  // namespace

DeviceKeysApiCalls::DeviceKeysApiCalls(ApiClient& client, std::function<QString()> token, LoginHandle loginHandle)
    : client_(client), token_(std::move(token)), loginHandle_(std::move(loginHandle)) {}

QCoro::Task<> DeviceKeysApiCalls::putDeviceKey(QString publicKey) {
    auto sending = client_.send("PUT", "/api/device/key", Json{{"publicKey", publicKey.toStdString()}}, token_(),
                                allowEmpty());
    co_await sending;
}

QCoro::Task<bool> DeviceKeysApiCalls::putDeviceList(QString listJson, bool reset) {
    Json body{{"list", listJson.toStdString()}};
    // The field is left out unless a reset is asked for, so an ordinary update sends only "list".
    if (reset) body["reset"] = true;
    try {
        auto sending = client_.send("PUT", "/api/device/list", body, token_(), allowEmpty());
        co_await sending;
    } catch (const ApiException& e) {
        // A conflict becomes false, which lets the caller tell a refused list from a failed
        // request; a status of 500, for example, is thrown on unchanged.
        if (e.status == 409) co_return false;
        throw;
    }
    co_return true;
}

QCoro::Task<Json> DeviceKeysApiCalls::deviceList(qint64 userId) {
    auto getting = client_.get("/api/users/" + QString::number(userId) + "/device-list", getOptions());
    co_return co_await getting;
}

QCoro::Task<std::optional<KeyBackupAnswer>> DeviceKeysApiCalls::keyBackup() {
    try {
        auto getting = client_.get("/api/device/key-backup", getOptions());
        const Json answer = co_await getting;
        const Json* backup = json::member(answer, "backup");
        // An answer without "backup" still gives a result, holding JSON null and the "ownPin"
        // flag. That differs from the empty optional of a 404, so callers have to handle both.
        co_return KeyBackupAnswer{backup ? *backup : Json(), json::flag(answer, "ownPin")};
    } catch (const ApiException& e) {
        if (e.status == 404) co_return std::nullopt;
        throw;
    }
}

QCoro::Task<> DeviceKeysApiCalls::putKeyBackup(QString backup, bool ownPin) {
    auto sending = client_.send("PUT", "/api/device/key-backup",
                                Json{{"backup", backup.toStdString()}, {"ownPin", ownPin}}, token_(),
                                allowEmpty());
    co_await sending;
}

QCoro::Task<Json> DeviceKeysApiCalls::keyBundles() {
    auto getting = client_.get("/api/device/key-bundles", getOptions());
    co_return co_await getting;
}

QCoro::Task<> DeviceKeysApiCalls::postKeyBundle(qint64 toDeviceId, QString bundle) {
    auto posting = client_.post("/api/device/key-bundles",
                                Json{{"toDeviceId", toDeviceId}, {"bundle", bundle.toStdString()}},
                                postOptions());
    co_await posting;
}

QCoro::Task<> DeviceKeysApiCalls::deleteKeyBundle(qint64 id) {
    auto sending = client_.sendEmpty("DELETE", "/api/device/key-bundles/" + QString::number(id), token_());
    co_await sending;
}

QCoro::Task<Json> DeviceKeysApiCalls::group(qint64 groupId) {
    auto getting = client_.get("/api/groups/" + QString::number(groupId), getOptions());
    co_return co_await getting;
}

QCoro::Task<> DeviceKeysApiCalls::postMessage(QString to, QString body) {
    auto posting = client_.post("/api/messages", Json{{"to", to.toStdString()}, {"body", body.toStdString()}},
                                postOptions());
    co_await posting;
}

QCoro::Task<std::optional<QString>> DeviceKeysApiCalls::loginHandle() {
    // Calling an empty std::function would throw std::bad_function_call, so a missing source reads
    // as no handle.
    if (!loginHandle_) co_return std::nullopt;
    auto reading = loginHandle_();
    co_return co_await reading;
}

}  // namespace velto

namespace velto {

// Built anew for each request: options kept between calls would go on sending the old token after
// a change of account.
ApiClient::GetOptions DeviceKeysApiCalls::getOptions() const {
    ApiClient::GetOptions options;
    options.token = token_();
    return options;
}

ApiClient::PostOptions DeviceKeysApiCalls::postOptions() const {
    ApiClient::PostOptions options;
    options.token = token_();
    return options;
}

}  // namespace velto
