#pragma once
// The account's key backup on the service: the bundle sealed with a PIN (the member's own, or
// the default one made of the account id and login handle), saved, brought up to date when the
// account's keys change, and restored onto this device. The key manager (device_keys.h) owns it
// and its key search reads the backup through it. This device's writes of the backup (saves and
// refreshes) run one at a time, in the order asked, each for the account it was asked for.
#include "e2e/src/account_keys.h"
#include "e2e/src/device_identity.h"
#include "e2e/src/device_key_storage.h"
#include "e2e/src/device_keys_calls.h"
#include "toolkit_core/src/tasks.h"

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
    KeyBackups(DeviceKeyStorage& storage, DeviceKeysCalls& calls, DeviceIdentity& identity, KeyManagerEvents& events);

    QCoro::Task<KeyBackupState> state();
    // A save throws "This device has to be approved first." without keys, and "Sign in first."
    // when the account changed before it was done; saving under the default PIN gives false
    // for an account without one.
    QCoro::Task<> save(QString pin, bool ownPin);
    QCoro::Task<bool> saveDefault();
    // Saves the backup again with the PIN it is kept under on the service, as the service tells
    // just before the save; nothing under an own PIN this device does not store. A failure is a
    // debug line.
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
    // How often a refresh follows a PIN that changed on the service while it sealed.
    static constexpr int maxRefreshRounds = 3;

    // Whether a write for account `a` may go on: `a` is still signed in and its keys held here.
    bool writesFor(qint64 a) const;
    // The account a save is asked for; throws without keys.
    qint64 writer() const;
    // Throws unless a save for `a` may go on.
    void stillFor(qint64 a) const;
    QCoro::Task<> saveFor(qint64 a, QString pin, bool ownPin);
    QCoro::Task<bool> saveDefaultFor(qint64 a);
    QCoro::Task<> refreshFor(qint64 a);
    QCoro::Task<> put(qint64 a, QString backup, QString pin, bool ownPin);
    QCoro::Task<std::optional<QString>> ownDefaultPin();
    QCoro::Task<std::optional<QString>> usablePin(bool ownPin);

    DeviceKeyStorage& storage_;
    DeviceKeysCalls& calls_;
    DeviceIdentity& identity_;
    KeyManagerEvents& events_;
    SerialQueue writes_;
};

}  // namespace velto
