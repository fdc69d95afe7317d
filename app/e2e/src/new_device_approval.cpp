/*
 * Hands the account's bundle from a device that holds it to a new one. The new device shows the
 * code from approvalCode(); approve() on the older device puts that device's key into the signed
 * list and then posts the bundle sealed for it. Back on the new device, collect() opens what was
 * posted and keeps a bundle once approvedBy() has checked it against the list. The signed-in
 * account can change during a wait, so the coroutines note its id first and test it again before
 * they use the keys further.
 */
#include "e2e/src/new_device_approval.h"

#include "e2e/src/velto_e2e.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <algorithm>

namespace velto {

NewDeviceApproval::NewDeviceApproval(DeviceKeysCalls& calls, DeviceIdentity& identity, KeyManagerEvents& events)
    : calls_(calls), identity_(identity), events_(events) {}

std::optional<DeviceApprovalCode> NewDeviceApproval::approvalCode() const {
    if (!identity_.watching() || identity_.watchedAccount().userId <= 0 || !identity_.devicePair()) return std::nullopt;
    return DeviceApprovalCode{identity_.watchedAccount().userId, identity_.deviceId(), identity_.devicePair()->publicKey(), Clock::nowUtc()};
}

QCoro::Task<std::optional<QString>> NewDeviceApproval::approve(QString text) {
    if (!identity_.watching() || identity_.watchedAccount().userId <= 0 || !identity_.devicePair()) co_return DeviceIdentity::signInFirst;
    if (!identity_.accountKeys()) co_return DeviceIdentity::approvedFirst;
    const qint64 a = identity_.watchedAccount().userId;
    const auto code = DeviceApprovalCode::decode(text.trimmed());
    if (!code) co_return QStringLiteral("That isn't a Velto device code.");
    if (code->userId != a) co_return QStringLiteral("That code is for another account.");
    if (!code->isCurrent(Clock::nowUtc()))
        co_return QStringLiteral("That code has run out. Make a new one on the new device.");
    auto reading = identity_.readList(a);
    const std::optional<SignedDeviceList> list = co_await reading;
    // The account may have signed out or lost its keys while the list was read, and accountKeys()
    // is dereferenced just below, so both tests are made again.
    if (!identity_.holdsKeysFor(a)) co_return DeviceIdentity::signInFirst;
    if (!identity_.accountKeys()) co_return DeviceIdentity::approvedFirst;
    // A list under another identity means the bundle held here is no longer the account's, so this
    // device must not sign the next list. Having no list at all passes: this approval then starts
    // one.
    if (list && list->identity != identity_.accountKeys()->identity().publicKey())
        co_return QStringLiteral(
            "This account's security key changed. Approve from the device that holds the new one.");
    PublicKeyMap devices = list ? list->devices : PublicKeyMap{};
    // This device is written in too, so that a first list names both devices and approvedBy() can
    // find the sender in it.
    devices[identity_.deviceId()] = identity_.devicePair()->publicKey();
    devices[code->deviceId] = code->publicKey;
    // Counted after the insertions, which go by device id: approving a listed device again
    // replaces its key, so five stay five and pass, while a new sixth id makes six and is refused
    // before anything is sent.
    if (int(devices.size()) > maxDevices)
        co_return QStringLiteral("You already have 5 devices approved. Remove one first.");
    // The version goes up by one with each list, so version 7 is followed by 8, and a first list
    // is 1.
    auto putting = identity_.putList(*identity_.accountKeys(), devices, list ? list->version + 1 : 1, list);
    co_await putting;
    if (!identity_.holdsKeysFor(a) || !identity_.accountKeys()) co_return DeviceIdentity::signInFirst;
    // Posted only after the list is put: approvedBy() refuses a bundle while the list does not
    // name the new device, and collect() deletes what it refused.
    const QString sealed = VeltoE2e::lock(identity_.bundleToHandOut().encode(), {{code->deviceId, code->publicKey}}, identity_.sender());
    auto posting = calls_.postKeyBundle(code->deviceId.toLongLong(), sealed);
    co_await posting;
    events_.refreshBackupLater();
    co_return std::nullopt;
}

QCoro::Task<bool> NewDeviceApproval::collect() {
    const qint64 a = identity_.watching() ? identity_.watchedAccount().userId : 0;
    if (!identity_.holdsKeysFor(a)) co_return false;
    auto fetching = calls_.keyBundles();
    const Json answer = co_await fetching;
    const Json* bundles = json::member(answer, "bundles");
    if (!bundles || !bundles->is_array()) co_return false;
    bool kept = false;
    for (const Json& element : *bundles) {
        // Bundles left after a sign-out wait on the service for the next sign-in.
        if (!identity_.holdsKeysFor(a)) co_return kept;
        if (!element.is_object()) continue;
        const Json* sealed = json::member(element, "bundle");
        if (sealed && sealed->is_string()) {
            const QString text = json::toText(*sealed);
            const auto bytes = VeltoE2e::unlock(text, identity_.deviceId(), *identity_.devicePair());
            const auto bundle = bytes ? AccountKeys::decode(*bytes) : std::nullopt;
            if (bundle) {
                // The check takes the bundle and the text by reference across its waits; both are
                // locals of this step and live until it is awaited.
                auto checking = approvedBy(*bundle, text);
                if (co_await checking) kept = true;
            }
        }
        if (!identity_.holdsKeysFor(a)) co_return kept;
        // A bundle is deleted whether it was kept, refused or did not open, so it is handled once.
        // An exception from the check leaves the loop before this, and the bundle stays on the
        // service.
        if (auto id = json::integer(element, "id")) {
            auto deleting = calls_.deleteKeyBundle(*id);
            co_await deleting;
        }
    }
    co_return kept;
}

// A bundle counts only when it is the account's (its identity signs the account's list, which
// names this device) and one of the account's listed devices sealed it.
QCoro::Task<bool> NewDeviceApproval::approvedBy(const AccountKeys& bundle, const QString& sealed) {
    const qint64 a = identity_.watchedAccount().userId;
    auto reading = identity_.readList(a);
    const std::optional<SignedDeviceList> list = co_await reading;
    if (!identity_.holdsKeysFor(a)) co_return false;
    if (!list || list->identity != bundle.identity().publicKey() || !list->devices.count(identity_.deviceId()))
        co_return false;
    // This is only what the text says of its sender; it picks the keys to try, and verifySender()
    // below gives the proof.
    const auto claimed = VeltoE2e::senderOf(sealed);
    if (!claimed || claimed->userId != a) co_return false;
    std::vector<QByteArray> keys;
    if (auto current = list->devices.find(claimed->deviceId); current != list->devices.end())
        keys.push_back(current->second);
    // A device may have changed its key or left the list after it sealed the bundle, so its
    // retired keys are tried as well.
    if (auto retired = list->retired.find(claimed->deviceId); retired != list->retired.end())
        keys.insert(keys.end(), retired->second.begin(), retired->second.end());
    // An id that is in neither map leaves no keys, and any_of over nothing is false, so the bundle
    // is refused.
    const bool proved =
        std::any_of(keys.begin(), keys.end(), [&](const QByteArray& key) { return VeltoE2e::verifySender(sealed, key); });
    if (!proved) {
        debugLine(QStringLiteral("key bundle refused: its sender is not a device of the account"));
        co_return false;
    }
    auto keeping = identity_.keep(a, bundle);
    co_await keeping;
    // Cleared only after the bundle is kept: if keeping throws, the device still counts as needing
    // approval.
    identity_.setNeedsApproval(false);
    events_.refreshBackupLater();
    co_return true;
}

}  // namespace velto
