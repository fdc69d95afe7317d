#include "one/src/service_wiring.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/phone_waker.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/sealed_bodies.h"
#include "e2e/src/device_keys.h"
#include "silent_ping/src/velto_secret_pings.h"

namespace velto {

namespace {

KeysAccount keysAccountOf(const VeltoAccount& account) {
    const auto& current = account.account();
    if (!current) return {};
    return KeysAccount{current->userId, current->deviceId, current->deviceToken};
}

QCoro::Task<std::optional<QString>> loginHandle() {
    VeltoAccount& account = VeltoAccount::instance();
    if (!account.signedIn()) co_return std::nullopt;
    auto reading = account.service().profile(account.account()->deviceToken);
    const ServerProfile profile = co_await reading;
    co_return profile.publicHandle;
}

// The device keys follow the account from its first load: every change of the account runs
// their key check again.
void followAccountWithDeviceKeys(VeltoAccount& account) {
    DeviceKeys& keys = DeviceKeys::instance();
    QObject::connect(&account, &VeltoAccount::changed, &keys, &DeviceKeys::accountChanged);
    keys.watch([&account] { return keysAccountOf(account); });
}

}  // namespace

void wireServices() {
    DeviceId::appTag = QStringLiteral(":friends");
    DeviceId::platform = QStringLiteral("windows");

    DeviceKeys::loginHandleOfAccount = loginHandle;
    VeltoAccount::watchers.push_back(followAccountWithDeviceKeys);
    // Sealed bodies in every service answer are pre-opened before their reader sees them.
    ApiClient::bodyHook = [](Json& answer) { return DeviceKeys::instance().prepare(answer); };
    SealedBodies::open = [](const QString& text, std::optional<qint64> from) {
        return DeviceKeys::instance().open(text, from);
    };
    SealedBodies::isUnreadable = &DeviceKeys::isUnreadable;

    // The chat engine's seen marks, settings and silent pings respect appear-offline.
    VeltoChat::hidesFrom = [](qint64 userId) { return AppearOffline::instance().hidesFrom(userId); };
    VeltoChat::hiddenFromEveryone = [] { return AppearOffline::instance().everyone(); };
    VeltoChat::rememberAppearOffline = [](qint64 userId, bool hidden) { AppearOffline::instance().remember(userId, hidden); };
    // A friend's phone that answered a silent ping is awake.
    VeltoSecretPings::onAnswer = [](qint64 userId, const Json&) { PhoneWaker::instance().answered(userId); };
}

}  // namespace velto
