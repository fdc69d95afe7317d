#pragma once
// The account's key backup on the service: the bundle sealed with a PIN (the member's own, or
// the default one made of the account id and login handle), saved, brought up to date when the
// account's keys change, and restored onto this device. The key manager (device_keys.h) owns it
// and its key search reads the backup through it.
#include "e2e/src/account_keys.h"
#include "e2e/src/device_identity.h"
#include "e2e/src/device_key_storage.h"
#include "e2e/src/device_keys_calls.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

struct KeyBackupState {
    bool kept = false;
    bool ownPin = false;
};

class KeyBackups {
public:
    KeyBackups(DeviceKeyStorage& storage, DeviceKeysCalls& calls, DeviceIdentity& identity,
               std::function<void()> refreshLater);

    QCoro::Task<KeyBackupState> state();
    QCoro::Task<> save(QString pin, bool ownPin);
    QCoro::Task<bool> saveDefault();
    // Saves the backup again with the PIN it was saved with; a failure is a debug line.
    QCoro::Task<> refresh();
    // None when it was restored, else the sentence why not.
    QCoro::Task<std::optional<QString>> restore(QString pin);
    QCoro::Task<std::optional<QString>> restoreDefault();
    // Whether the backup is kept under the default PIN, so the login handle cannot change.
    QCoro::Task<bool> handleLocked();
    static QString defaultPin(qint64 accountId, const QString& loginHandle);
    // The bundle in the backup, opened with the PIN it was saved with; none without a backup
    // or that PIN.
    QCoro::Task<std::optional<AccountKeys>> keptBundle();

private:
    QCoro::Task<std::optional<QString>> ownDefaultPin();
    QCoro::Task<std::optional<QString>> usablePin(bool ownPin);

    DeviceKeyStorage& storage_;
    DeviceKeysCalls& calls_;
    DeviceIdentity& identity_;
    std::function<void()> refreshLater_;
};

}  // namespace velto
