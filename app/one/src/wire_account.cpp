// The account's and the device keys' slots: the services that follow the account, failed log-ins,
// the sign-up pages, sealed bodies opened before their readers see them, and phone wake-ups.
#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/services/login_practice.h"
#include "account/src/services/phone_waker.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/account_pages.h"
#include "account/src/ui/intruder_selfies.h"
#include "account/src/ui/sign_up_pages.h"
#include "api_client/src/api_client.h"
#include "chat_simple/src/models/sealed_bodies.h"
#include "e2e/src/device_keys.h"
#include "members/src/member_batteries.h"
#include "one/src/service_wiring.h"
#include "silent_ping/src/velto_secret_pings.h"
#include "toolkit/src/route_registry.h"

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
    QObject::connect(&account, &VeltoAccount::changed, &keys, [&keys] { keys.identity().accountChanged(); });
    keys.identity().watch([&account] { return keysAccountOf(account); });
}

// Blocks load for each signed-in account and end on time.
void followAccountWithBlocks(VeltoAccount& account) { BlockedMembers::instance().watch(account); }

// Practice reminders: a check now, every 180 s, on resume and on a change of account.
void startLoginPractice(VeltoAccount&) { LoginPractice::instance().start(); }

// The chat records' sealed bodies open with the device keys.
class DeviceKeysOpener final : public SealedBodies::Opener {
public:
    QString open(const QString& text, std::optional<qint64> from) const override {
        return DeviceKeys::instance().open(text, from);
    }
    bool isUnreadable(const QString& text) const override { return DeviceKeys::isUnreadable(text); }
};

const DeviceKeysOpener deviceKeysOpener;

}  // namespace

SubsystemWiring accountWiring() {
    using wiring::set;
    return {
        QStringLiteral("account and device keys"),
        {
            set(VELTO_SLOT(DeviceKeys::hooks.loginHandleOfAccount), loginHandle),
            wiring::addTo(
                VELTO_SLOT(VeltoAccount::hooks.watchers),
                [] {
                    for (auto* watcher : {followAccountWithDeviceKeys, followAccountWithBlocks, startLoginPractice})
                        VeltoAccount::hooks.watchers.push_back(watcher);
                }),
            // Failed log-ins reach the intruder selfies, which only read their setting here.
            set(VELTO_SLOT(VeltoAccount::hooks.onLogInFailed), &IntruderSelfies::logInFailed),
            // The sign-up page (which the welcome page opens by name) and the passwords page.
            wiring::step(
                QStringLiteral("RouteRegistry::signUpPages"), registerSignUpPages,
                [] { return RouteRegistry::has(accountPages::signUp) && RouteRegistry::has(accountPages::passwords); }),
            // Sealed bodies in every service answer are pre-opened before their reader sees them.
            set(VELTO_SLOT(ApiClient::hooks.bodyHook),
                [](Json& answer) { return DeviceKeys::instance().prepare(answer); }),
            set(VELTO_SLOT(SealedBodies::hooks.opener), &deviceKeysOpener),
            // A friend's phone that answered a silent ping is awake, and may have sent its battery.
            set(VELTO_SLOT(VeltoSecretPings::hooks.onAnswer),
                [](qint64 userId, const Json& data) {
                    PhoneWaker::instance().answered(userId);
                    const Json* battery = json::member(data, "battery");
                    if (!battery || !battery->is_object()) return;
                    if (const std::optional<MemberBattery> reading = MemberBattery::fromJson(*battery))
                        MemberBatteries::instance().set(userId, *reading);
                }),
        }};
}

}  // namespace velto
