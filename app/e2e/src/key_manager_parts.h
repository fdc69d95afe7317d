#pragma once
// What the key manager (device_keys.h) lends its parts: the identity, the backups and the
// approvals tell it of their changes and hand it background work; the group keys reach the
// identity that seals, the group's devices and the secure store through it.
#include "e2e/src/lock_sender.h"
#include "e2e/src/velto_e2e.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class KeyManagerEvents {
public:
    // What the screens read changed.
    virtual void keysChanged() = 0;
    // Work started without waiting; a failure is a debug line under `area`.
    virtual void inBackground(const QString& area, std::function<QCoro::Task<>()> work) = 0;
    // The account's keys changed: the key backup is brought up to date in the background.
    virtual void refreshBackupLater() = 0;

protected:
    ~KeyManagerEvents() = default;
};

class GroupKeysHost {
public:
    // The key manager's check of the signed-in account, and the test that account `a` still
    // holds its keys (it throws when not).
    virtual QCoro::Task<> check() = 0;
    virtual void keyStillHeldFor(qint64 a) = 0;
    // Every device of the group's members and of the account, with their public keys.
    virtual QCoro::Task<PublicKeyMap> groupDevices(qint64 groupId) = 0;
    virtual QString deviceId() const = 0;
    virtual LockSender sender() const = 0;
    // The account whose keys are held (0: none), and its stored group keys.
    virtual qint64 heldFor() const = 0;
    virtual QCoro::Task<std::optional<QString>> readStoredGroupKeys(qint64 a) = 0;
    virtual QCoro::Task<> writeStoredGroupKeys(qint64 a, QString value) = 0;

protected:
    ~GroupKeysHost() = default;
};

}  // namespace velto
