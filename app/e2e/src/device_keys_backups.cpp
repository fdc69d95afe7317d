// Key backups on the service, approving a new device of the account, and starting over.
#include "e2e/src/device_keys.h"

#include "platform/src/secure_store.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

namespace velto {

namespace {

const QString approvedFirst = QStringLiteral("This device has to be approved first.");
const QString signInFirst = QStringLiteral("Sign in first.");

}  // namespace

// Callers check accountKeys_ and devicePair_ first, since both are dereferenced here. This
// device's present pair is put in and the group keys are taken as they stand now, so one bundle
// carries the identity, the device pairs, the group keys and the retired pairs.
AccountKeys DeviceKeys::bundleToHandOut() const {
    const AccountKeys withPair = accountKeys_->withDevice(deviceId(), *devicePair_);
    return AccountKeys(withPair.identity(), withPair.devices(), groups_.keys(), withPair.retired());
}

QCoro::Task<KeyBackupState> DeviceKeys::backupState() {
    auto fetching = calls_.keyBackup();
    const std::optional<KeyBackupAnswer> answer = co_await fetching;
    if (!answer) co_return KeyBackupState{};
    co_return KeyBackupState{true, answer->ownPin};
}

// The PIN kept on this device is touched only after the upload: if sealing or sending throws, it
// still belongs to the backup that was there before.
QCoro::Task<> DeviceKeys::saveBackup(QString pin, bool ownPin) {
    if (!watching_ || !accountKeys_ || !devicePair_) throw DeviceKeysError(approvedFirst);
    const qint64 a = signedIn().userId;
    auto sealing = VeltoE2e::backup(bundleToHandOut().encode(), pin);
    const QString backup = co_await sealing;
    auto putting = calls_.putKeyBackup(backup, ownPin);
    co_await putting;
    if (ownPin) {
        auto writing = secureWrite(backupPinKey(a), pin);
        co_await writing;
    } else {
        // A default PIN is built again when needed, so it is not stored, and a PIN left from an
        // earlier backup would not open the new one.
        auto removing = store_.remove(backupPinKey(a));
        co_await removing;
    }
}

QCoro::Task<bool> DeviceKeys::saveDefaultBackup() {
    auto making = ownDefaultPin();
    const std::optional<QString> pin = co_await making;
    if (!pin) co_return false;
    auto saving = saveBackup(*pin, false);
    co_await saving;
    co_return true;
}

QCoro::Task<std::optional<QString>> DeviceKeys::ownDefaultPin() {
    if (!watching_) co_return std::nullopt;
    auto reading = calls_.loginHandle();
    const std::optional<QString> handle = co_await reading;
    if (!handle || handle->trimmed().isEmpty()) co_return std::nullopt;
    co_return defaultPin(signedIn().userId, *handle);
}

// The PIN has to come out the same on each device, so outer spaces and capitals of the handle are
// dropped: account 42 with " Handle1 " gives "42handle1".
QString DeviceKeys::defaultPin(qint64 accountId, const QString& loginHandle) {
    return QString::number(accountId) + loginHandle.trimmed().toLower();
}

QCoro::Task<std::optional<QString>> DeviceKeys::usablePin(bool ownPin) {
    if (!watching_) co_return std::nullopt;
    if (!ownPin) {
        auto making = ownDefaultPin();
        co_return co_await making;
    }
    // Holds a PIN only where saveBackup stored one on this device; the result is none otherwise.
    auto reading = secureText(backupPinKey(signedIn().userId));
    co_return co_await reading;
}

// Seals the backup again with the kind of PIN it already has, or with the default PIN when there
// is no backup yet. When the member chose a PIN that this device does not hold, the backup stays
// as it is, since the default PIN must not replace the chosen one. Failures end in a debug line,
// as the callers run this in the background.
QCoro::Task<> DeviceKeys::refreshBackup() {
    if (!watching_ || !accountKeys_ || !devicePair_) co_return;
    try {
        auto asking = backupState();
        const KeyBackupState state = co_await asking;
        if (!state.kept || !state.ownPin) {
            auto saving = saveDefaultBackup();
            co_await saving;
            co_return;
        }
        auto reading = secureText(backupPinKey(signedIn().userId));
        if (auto pin = co_await reading) {
            auto saving = saveBackup(*pin, true);
            co_await saving;
        }
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("key backup not refreshed: ") + QString::fromUtf8(e.what()));
    }
}

// True when the kept backup opens with the default PIN. That PIN contains the login handle, so
// after a change of handle a different PIN would be built. False also stands for a question that
// failed.
QCoro::Task<bool> DeviceKeys::handleLocked() {
    try {
        auto asking = backupState();
        const KeyBackupState state = co_await asking;
        co_return state.kept && !state.ownPin;
    } catch (...) {
        co_return false;
    }
}

// Answers with the sentence to show when the restore is refused and with none when it succeeded;
// service failures are thrown.
QCoro::Task<std::optional<QString>> DeviceKeys::restoreBackup(QString pin) {
    if (!watching_ || !devicePair_ || signedIn().userId <= 0) co_return signInFirst;
    const qint64 a = signedIn().userId;
    auto fetching = calls_.keyBackup();
    const std::optional<KeyBackupAnswer> answer = co_await fetching;
    if (!answer || !answer->backup.is_string()) co_return QStringLiteral("There is no backup for this account.");
    auto restoring = VeltoE2e::restore(json::toText(answer->backup), pin);
    const std::optional<QByteArray> bytes = co_await restoring;
    const std::optional<AccountKeys> bundle = bytes ? AccountKeys::decode(*bytes) : std::nullopt;
    if (!bundle) co_return QStringLiteral("That PIN doesn't open the backup.");
    auto reading = readList(a);
    const std::optional<SignedDeviceList> list = co_await reading;
    // The bundle's identity has to be the one behind the account's present list, or this device
    // could not extend that list with it.
    if (list && list->identity != bundle->identity().publicKey())
        co_return QStringLiteral("This backup is older than the account's security key.");
    if (!devicePair_) co_return signInFirst;
    PublicKeyMap devices = list ? list->devices : PublicKeyMap{};
    devices[deviceId()] = devicePair_->publicKey();
    // Over a list of version 7 this puts version 8; an account without a list starts at 1. The
    // keys are kept only after this call, so a throw here leaves needsApproval as it was.
    auto putting = putList(*bundle, devices, list ? list->version + 1 : 1, list);
    co_await putting;
    auto keeping = keep(a, *bundle);
    co_await keeping;
    setNeedsApproval(false);
    runInBackground(QStringLiteral("key backup"), [this] { return refreshBackup(); });
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> DeviceKeys::restoreDefaultBackup() {
    auto making = ownDefaultPin();
    const std::optional<QString> pin = co_await making;
    if (!pin) co_return QStringLiteral("This account has no default PIN.");
    auto restoring = restoreBackup(*pin);
    co_return co_await restoring;
}

std::optional<DeviceApprovalCode> DeviceKeys::approvalCode() const {
    if (!watching_ || signedIn().userId <= 0 || !devicePair_) return std::nullopt;
    return DeviceApprovalCode{signedIn().userId, deviceId(), devicePair_->publicKey(), Clock::nowUtc()};
}

// Runs on a device that holds the account keys. The code is checked in full before the service is
// asked for anything; the answer is a sentence when refused and none when the new device was
// listed and sent the keys.
QCoro::Task<std::optional<QString>> DeviceKeys::approve(QString text) {
    if (!watching_ || signedIn().userId <= 0 || !devicePair_) co_return signInFirst;
    if (!accountKeys_) co_return approvedFirst;
    const qint64 a = signedIn().userId;
    const auto code = DeviceApprovalCode::decode(text.trimmed());
    if (!code) co_return QStringLiteral("That isn't a Velto device code.");
    if (code->userId != a) co_return QStringLiteral("That code is for another account.");
    if (!code->isCurrent(Clock::nowUtc()))
        co_return QStringLiteral("That code has run out. Make a new one on the new device.");
    auto reading = readList(a);
    const std::optional<SignedDeviceList> list = co_await reading;
    // Asked again because the member may have signed out or changed the account during the wait.
    if (!holdsKeysFor(a)) co_return signInFirst;
    if (!accountKeys_) co_return approvedFirst;
    if (list && list->identity != accountKeys_->identity().publicKey())
        co_return QStringLiteral(
            "This account's security key changed. Approve from the device that holds the new one.");
    // The map goes by device id, so approving a listed device again replaces its key and does not
    // count twice against the limit below.
    PublicKeyMap devices = list ? list->devices : PublicKeyMap{};
    devices[deviceId()] = devicePair_->publicKey();
    devices[code->deviceId] = code->publicKey;
    if (int(devices.size()) > maxDevices)
        co_return QStringLiteral("You already have 5 devices approved. Remove one first.");
    // The list goes before the bundle: the new device's approvedBy refuses a bundle while the list
    // does not name that device, and collect then deletes it.
    auto putting = putList(*accountKeys_, devices, list ? list->version + 1 : 1, list);
    co_await putting;
    if (!holdsKeysFor(a) || !accountKeys_) co_return signInFirst;
    const QString sealed = VeltoE2e::lock(bundleToHandOut().encode(), {{code->deviceId, code->publicKey}}, sender());
    auto posting = calls_.postKeyBundle(code->deviceId.toLongLong(), sealed);
    co_await posting;
    runInBackground(QStringLiteral("key backup"), [this] { return refreshBackup(); });
    co_return std::nullopt;
}

// True when at least one bundle was taken. A bundle is deleted once it was looked at, even if it
// did not open or was refused, but an error thrown while checking it leaves it on the service for
// a later call.
QCoro::Task<bool> DeviceKeys::collect() {
    const qint64 a = watching_ ? signedIn().userId : 0;
    if (!holdsKeysFor(a)) co_return false;
    auto fetching = calls_.keyBundles();
    const Json answer = co_await fetching;
    const Json* bundles = json::member(answer, "bundles");
    if (!bundles || !bundles->is_array()) co_return false;
    bool kept = false;
    for (const Json& element : *bundles) {
        // Bundles left after a sign-out wait on the service for the next sign-in.
        if (!holdsKeysFor(a)) co_return kept;
        if (!element.is_object()) continue;
        const Json* sealed = json::member(element, "bundle");
        if (sealed && sealed->is_string()) {
            const QString text = json::toText(*sealed);
            const auto bytes = VeltoE2e::unlock(text, deviceId(), *devicePair_);
            const auto bundle = bytes ? AccountKeys::decode(*bytes) : std::nullopt;
            if (bundle) {
                auto checking = approvedBy(*bundle, text);
                if (co_await checking) kept = true;
            }
        }
        if (!holdsKeysFor(a)) co_return kept;
        if (auto id = json::integer(element, "id")) {
            auto deleting = calls_.deleteKeyBundle(*id);
            co_await deleting;
        }
    }
    co_return kept;
}

// A bundle counts only when it is the account's (its identity signs the account's list, which
// names this device) and one of the account's listed devices sealed it.
QCoro::Task<bool> DeviceKeys::approvedBy(const AccountKeys& bundle, const QString& sealed) {
    const qint64 a = signedIn().userId;
    auto reading = readList(a);
    const std::optional<SignedDeviceList> list = co_await reading;
    if (!holdsKeysFor(a)) co_return false;
    if (!list || list->identity != bundle.identity().publicKey() || !list->devices.count(deviceId()))
        co_return false;
    // This is only what the text claims about its sender; verifySender below proves it against the
    // listed keys.
    const auto claimed = VeltoE2e::senderOf(sealed);
    if (!claimed || claimed->userId != a) co_return false;
    std::vector<QByteArray> keys;
    if (auto current = list->devices.find(claimed->deviceId); current != list->devices.end())
        keys.push_back(current->second);
    // A device that changed its key after sealing the bundle is proved by its retired key.
    if (auto retired = list->retired.find(claimed->deviceId); retired != list->retired.end())
        keys.insert(keys.end(), retired->second.begin(), retired->second.end());
    // With no key found for the claimed device any_of is false, so an unlisted sender is refused.
    const bool proved =
        std::any_of(keys.begin(), keys.end(), [&](const QByteArray& key) { return VeltoE2e::verifySender(sealed, key); });
    if (!proved) {
        debugLine(QStringLiteral("key bundle refused: its sender is not a device of the account"));
        co_return false;
    }
    auto keeping = keep(a, bundle);
    co_await keeping;
    setNeedsApproval(false);
    runInBackground(QStringLiteral("key backup"), [this] { return refreshBackup(); });
    co_return true;
}

QCoro::Task<> DeviceKeys::startWithNewKey() {
    const qint64 a = watching_ ? signedIn().userId : 0;
    if (a > 0) {
        if (accountKeys_ && devicePair_ && heldFor_ == a) {
            try {
                // The old pair goes into the account keys before it is removed from the store, so
                // that texts sealed to it can still be tried with it. A failure is logged and does
                // not stop the change of key.
                auto keeping = keep(a, accountKeys_->withDevice(deviceId(), *devicePair_));
                co_await keeping;
            } catch (const std::exception& e) {
                debugLine(QStringLiteral("old device key not kept: ") + QString::fromUtf8(e.what()));
            }
        }
        auto removingPair = store_.remove(pairKey(a));
        co_await removingPair;
        auto removingPublished = store_.remove(publishedKey(a));
        co_await removingPublished;
    }
    devicePair_.reset();
    heldFor_ = 0;
    checkedFor_ = 0;
    auto checking = check();
    co_await checking;
}

// Gives the account a new identity and a list that names just this device, so the other devices
// have to be approved again. The new bundle starts without their pairs and without retired ones;
// this device keeps its own pair.
QCoro::Task<> DeviceKeys::startAgain() {
    if (!watching_ || !devicePair_) co_return;
    const qint64 a = signedIn().userId;
    const AccountKeys bundle(DeviceKeyPair::generate(), {});
    auto reading = readList(a);
    const std::optional<SignedDeviceList> list = co_await reading;
    if (!devicePair_) co_return;
    // The version carries on from the old list even though the identity is new. The new keys are
    // kept only afterwards, so a throw here leaves the old ones in use.
    auto putting = putList(bundle, {{deviceId(), devicePair_->publicKey()}}, list ? list->version + 1 : 1, list, true);
    co_await putting;
    auto keeping = keep(a, bundle);
    co_await keeping;
    setNeedsApproval(false);
    runInBackground(QStringLiteral("key backup"), [this] { return refreshBackup(); });
}

}  // namespace velto
