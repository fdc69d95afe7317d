/*
 * Saves the account's key bundle to the service sealed with a PIN, keeps that backup up to date,
 * and opens it again to restore the keys on this device. The PIN is either the user's own,
 * remembered in device storage, or a default one computed from the account. Saves and refreshes go
 * through `writes_` and carry the account id taken when they were requested; after waits that id
 * is compared with the current account, so one account's bundle is not uploaded for another.
 * Explicit saves throw when the account no longer fits, while a refresh stops quietly.
 */
#include "e2e/src/key_backups.h"

#include "e2e/src/device_keys_errors.h"
#include "e2e/src/velto_e2e.h"
#include "toolkit_core/src/debug_line.h"

namespace velto {

KeyBackups::KeyBackups(DeviceKeyStorage& storage, DeviceKeysCalls& calls, DeviceIdentity& identity,
                       KeyManagerEvents& events)
    : storage_(storage), calls_(calls), identity_(identity), events_(events) {}

QCoro::Task<KeyBackupState> KeyBackups::state() {
    auto fetching = calls_.keyBackup();
    const std::optional<KeyBackupAnswer> answer = co_await fetching;
    if (!answer) co_return KeyBackupState{};
    co_return KeyBackupState{true, answer->ownPin};
}

bool KeyBackups::writesFor(qint64 a) const { return identity_.holdsKeysFor(a) && identity_.accountKeys(); }

// Throws unless an account is watched and both its keys and the device pair are here, so a save
// fails before it is queued.
qint64 KeyBackups::writer() const {
    if (!identity_.watching() || !identity_.accountKeys() || !identity_.devicePair()) throw DeviceKeysError(DeviceIdentity::approvedFirst);
    return identity_.watchedAccount().userId;
}

void KeyBackups::stillFor(qint64 a) const {
    // Checked first so that missing keys and a changed account give different sentences.
    if (!identity_.accountKeys() || !identity_.devicePair()) throw DeviceKeysError(DeviceIdentity::approvedFirst);
    if (!writesFor(a)) throw DeviceKeysError(DeviceIdentity::signInFirst);
}

QCoro::Task<> KeyBackups::save(QString pin, bool ownPin) {
    const qint64 a = writer();
    auto queued = writes_.submit<void>([this, a, pin, ownPin] { return saveFor(a, pin, ownPin); });
    co_await queued;
}

QCoro::Task<bool> KeyBackups::saveDefault() {
    // Taken now rather than when the queued work runs, so a switch of account in between is
    // noticed in `saveDefaultFor`.
    const qint64 a = identity_.watching() ? identity_.watchedAccount().userId : 0;
    auto queued = writes_.submit<bool>([this, a] { return saveDefaultFor(a); });
    co_return co_await queued;
}

QCoro::Task<> KeyBackups::refresh() {
    if (!identity_.watching() || !identity_.accountKeys() || !identity_.devicePair()) co_return;
    const qint64 a = identity_.watchedAccount().userId;
    auto queued = writes_.submit<void>([this, a] { return refreshFor(a); });
    co_await queued;
}

QCoro::Task<> KeyBackups::saveFor(qint64 a, QString pin, bool ownPin) {
    stillFor(a);
    auto sealing = VeltoE2e::backup(identity_.bundleToHandOut().encode(), pin);
    const QString backup = co_await sealing;
    // Sealing is a wait, so the account is checked a second time before the upload.
    stillFor(a);
    auto putting = put(a, backup, pin, ownPin);
    co_await putting;
}

QCoro::Task<> KeyBackups::put(qint64 a, QString backup, QString pin, bool ownPin) {
    // The service comes first: if the upload throws, the PIN remembered here still belongs to the
    // older backup.
    auto putting = calls_.putKeyBackup(backup, ownPin);
    co_await putting;
    // Stored under `a`, whose backup the service now keeps, whoever signed in meanwhile.
    if (ownPin) {
        auto writing = storage_.write(DeviceKeyStorage::backupPinKey(a), pin);
        co_await writing;
    } else {
        // A default PIN is computed when needed, so a remembered own PIN would only be stale.
        auto removing = storage_.remove(DeviceKeyStorage::backupPinKey(a));
        co_await removing;
    }
}

QCoro::Task<bool> KeyBackups::saveDefaultFor(qint64 a) {
    auto making = ownDefaultPin();
    const std::optional<QString> pin = co_await making;
    if (identity_.watchedAccount().userId != a) throw DeviceKeysError(DeviceIdentity::signInFirst);
    if (!pin) co_return false;
    auto saving = saveFor(a, *pin, false);
    co_await saving;
    co_return true;
}

QCoro::Task<std::optional<QString>> KeyBackups::ownDefaultPin() {
    if (!identity_.watching()) co_return std::nullopt;
    // The account is taken before the wait: a PIN is never made of one account's id and
    // another's handle.
    const qint64 a = identity_.watchedAccount().userId;
    auto reading = calls_.loginHandle();
    const std::optional<QString> handle = co_await reading;
    if (!handle || handle->trimmed().isEmpty() || identity_.watchedAccount().userId != a) co_return std::nullopt;
    co_return defaultPin(a, *handle);
}

QString KeyBackups::defaultPin(qint64 accountId, const QString& loginHandle) {
    // For example, account 42 with the handle " Ana " gives "42ana". Trimming and lower case make
    // differently typed forms of one handle agree; a change here would leave existing default
    // backups unopenable.
    return QString::number(accountId) + loginHandle.trimmed().toLower();
}

QCoro::Task<std::optional<QString>> KeyBackups::usablePin(bool ownPin) {
    if (!identity_.watching()) co_return std::nullopt;
    if (!ownPin) {
        auto making = ownDefaultPin();
        co_return co_await making;
    }
    // An own PIN can only come from this device's storage; there is none if it was never saved
    // here.
    auto reading = storage_.text(DeviceKeyStorage::backupPinKey(identity_.watchedAccount().userId));
    co_return co_await reading;
}

QCoro::Task<> KeyBackups::refreshFor(qint64 a) {
    // Any wait may end after a sign-out or another account's sign-in: the refresh then stops.
    if (!writesFor(a)) co_return;
    try {
        auto asking = state();
        KeyBackupState seen = co_await asking;
        // Sealing takes a while, and another device may save its own PIN meanwhile: the state is
        // read again just before the PUT, and a change is followed with the PIN it asks for.
        for (int round = 0; round < maxRefreshRounds; ++round) {
            if (!writesFor(a)) co_return;
            // Without a backup on the service this is false, so the first one is made with the
            // default PIN.
            const bool own = seen.kept && seen.ownPin;
            std::optional<QString> pin;
            if (own) {
                auto reading = storage_.text(DeviceKeyStorage::backupPinKey(a));
                pin = co_await reading;
            } else {
                auto making = ownDefaultPin();
                pin = co_await making;
            }
            // An own PIN this device does not know leaves the backup as it is.
            if (!pin || !writesFor(a)) co_return;
            auto sealing = VeltoE2e::backup(identity_.bundleToHandOut().encode(), *pin);
            const QString backup = co_await sealing;
            if (!writesFor(a)) co_return;
            auto again = state();
            const KeyBackupState now = co_await again;
            if (!writesFor(a)) co_return;
            // Say the backup was sealed with the default PIN and another device has since saved
            // its own: `own` is false but the service now says true. The sealed text is dropped
            // and the next round starts from the new state with the stored PIN.
            if ((now.kept && now.ownPin) == own) {
                auto putting = put(a, backup, *pin, own);
                co_await putting;
                co_return;
            }
            seen = now;
        }
        // Reached only when every round saw the kind of PIN change; nothing was uploaded.
        debugLine(QStringLiteral("key backup not refreshed: its PIN kept changing on the service"));
    } catch (const std::exception& e) {
        // Failures end here, so a refresh never throws to its caller from this point and the
        // existing backup simply stays.
        debugLine(QStringLiteral("key backup not refreshed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<bool> KeyBackups::handleLocked() {
    try {
        auto asking = state();
        const KeyBackupState backup = co_await asking;
        co_return backup.kept && !backup.ownPin;
    } catch (...) {
        // A failed request counts as no.
        co_return false;
    }
}

// Returns the sentence to show on failure and nothing on success, though a failing service call
// can still throw.
QCoro::Task<std::optional<QString>> KeyBackups::restore(QString pin) {
    if (!identity_.watching() || !identity_.devicePair() || identity_.watchedAccount().userId <= 0) co_return DeviceIdentity::signInFirst;
    const qint64 a = identity_.watchedAccount().userId;
    auto fetching = calls_.keyBackup();
    const std::optional<KeyBackupAnswer> answer = co_await fetching;
    if (!answer || !answer->backup.is_string()) co_return QStringLiteral("There is no backup for this account.");
    auto restoring = VeltoE2e::restore(json::toText(answer->backup), pin);
    const std::optional<QByteArray> bytes = co_await restoring;
    // A text that does not open and bytes that do not decode get the same answer.
    const std::optional<AccountKeys> bundle = bytes ? AccountKeys::decode(*bytes) : std::nullopt;
    if (!bundle) co_return QStringLiteral("That PIN doesn't open the backup.");
    auto reading = identity_.readList(a);
    const std::optional<SignedDeviceList> list = co_await reading;
    // A bundle with another identity key than the published list is refused before anything is
    // written. Without a list there is nothing to compare.
    if (list && list->identity != bundle->identity().publicKey())
        co_return QStringLiteral("This backup is older than the account's security key.");
    // The pair may have gone during the waits, and it is dereferenced just below.
    if (!identity_.devicePair()) co_return DeviceIdentity::signInFirst;
    PublicKeyMap devices = list ? list->devices : PublicKeyMap{};
    // Devices already listed stay; this one is added or its key replaced.
    devices[identity_.deviceId()] = identity_.devicePair()->publicKey();
    // A list at version 5 is followed by 6, and an account without a list starts at 1. It is put
    // before the bundle is kept, so if this throws the device does not take over the keys.
    auto putting = identity_.putList(*bundle, devices, list ? list->version + 1 : 1, list);
    co_await putting;
    auto keeping = identity_.keep(a, *bundle);
    co_await keeping;
    identity_.setNeedsApproval(false);
    events_.refreshBackupLater();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> KeyBackups::restoreDefault() {
    auto making = ownDefaultPin();
    const std::optional<QString> pin = co_await making;
    if (!pin) co_return QStringLiteral("This account has no default PIN.");
    auto restoring = restore(*pin);
    co_return co_await restoring;
}

// Opens the backup without changing any keys held here, and gives nothing when there is no backup,
// no usable PIN or no readable bundle.
QCoro::Task<std::optional<AccountKeys>> KeyBackups::keptBundle() {
    auto asking = state();
    const KeyBackupState kept = co_await asking;
    if (!kept.kept) co_return std::nullopt;
    auto choosing = usablePin(kept.ownPin);
    const std::optional<QString> pin = co_await choosing;
    if (!pin) co_return std::nullopt;
    // Fetched again because `state` passes on only the flags, not the sealed text.
    auto fetching = calls_.keyBackup();
    const std::optional<KeyBackupAnswer> answer = co_await fetching;
    if (!answer || !answer->backup.is_string()) co_return std::nullopt;
    auto restoring = VeltoE2e::restore(json::toText(answer->backup), *pin);
    const std::optional<QByteArray> bytes = co_await restoring;
    if (!bytes) co_return std::nullopt;
    co_return AccountKeys::decode(*bytes);
}

}  // namespace velto
