// The key manager of the process and the service calls it makes for the watched account.
#include "api_client/src/api_client.h"
#include "e2e/src/device_keys.h"
#include "e2e/src/device_keys_api_calls.h"
#include "platform/src/secure_store.h"

namespace velto {

namespace {

QCoro::Task<std::optional<QString>> accountLoginHandle() {
    if (!DeviceKeys::hooks.loginHandleOfAccount) co_return std::nullopt;
    auto reading = DeviceKeys::hooks.loginHandleOfAccount();
    co_return co_await reading;
}

}  // namespace

DeviceKeys& DeviceKeys::instance() {
    // Made once and kept for the life of the process, like the account it follows.
    static auto* client = new ApiClient(ApiClient::kDefaultTimeout);
    static auto* calls = new DeviceKeysApiCalls(
        *client, [] { return instance().identity().watchedAccount().deviceToken; }, accountLoginHandle);
    static auto* keys = new DeviceKeys(secureStorage(), *calls);
    return *keys;
}

}  // namespace velto
