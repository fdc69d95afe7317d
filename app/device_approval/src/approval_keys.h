#pragma once
// What the device approval screens need of this device's keys: whether the device can lock
// messages at all, whether it still waits for the account keys, the key backup, the approval
// code and its answer, and the large-file setting. The screens take this interface so that a
// page can be shown over a fake; `instance()` serves it from the process's DeviceKeys and
// FileLocking.
#include "e2e/src/device_keys.h"
#include "e2e/src/device_keys_approval_code.h"

#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApprovalKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static ApprovalKeys& instance();

    virtual std::optional<QString> keyProblem() const = 0;
    virtual bool needsApproval() const = 0;
    // The account check code; none while this device holds no account keys.
    virtual std::optional<QString> identityCode() const = 0;
    virtual QCoro::Task<> ready() = 0;

    virtual QCoro::Task<KeyBackupState> backupState() = 0;
    virtual QCoro::Task<bool> saveDefaultBackup() = 0;
    virtual QCoro::Task<> saveBackup(QString pin, bool ownPin) = 0;
    // None on success, else the sentence of what was wrong.
    virtual QCoro::Task<std::optional<QString>> restoreBackup(QString pin) = 0;
    virtual QCoro::Task<std::optional<QString>> restoreDefaultBackup() = 0;
    virtual QCoro::Task<> startAgain() = 0;

    virtual std::optional<DeviceApprovalCode> approvalCode() const = 0;
    // True once a key bundle handed this device the account keys.
    virtual QCoro::Task<bool> collect() = 0;
    virtual QCoro::Task<std::optional<QString>> approve(QString text) = 0;

    virtual QCoro::Task<> retryKey() = 0;
    virtual QCoro::Task<> startWithNewKey() = 0;

    virtual QCoro::Task<bool> shouldAskAboutSpeed() = 0;
    virtual QCoro::Task<bool> encryptsLargeFiles() = 0;
    virtual QCoro::Task<> setEncryptLargeFiles(bool on) = 0;

signals:
    // Any change of keyProblem, needsApproval or identityCode.
    void changed();
};

class FileLocking;

// The real keys of this device.
class DeviceApprovalKeys : public ApprovalKeys {
    Q_OBJECT
public:
    DeviceApprovalKeys(DeviceKeys& keys, FileLocking& locking, QObject* parent = nullptr);

    std::optional<QString> keyProblem() const override { return keys_.identity().keyProblem(); }
    bool needsApproval() const override { return keys_.identity().needsApproval(); }
    std::optional<QString> identityCode() const override { return keys_.identity().checkCode(); }
    QCoro::Task<> ready() override { return keys_.identity().ready(); }
    QCoro::Task<KeyBackupState> backupState() override { return keys_.backups().state(); }
    QCoro::Task<bool> saveDefaultBackup() override { return keys_.backups().saveDefault(); }
    QCoro::Task<> saveBackup(QString pin, bool ownPin) override { return keys_.backups().save(std::move(pin), ownPin); }
    QCoro::Task<std::optional<QString>> restoreBackup(QString pin) override { return keys_.backups().restore(std::move(pin)); }
    QCoro::Task<std::optional<QString>> restoreDefaultBackup() override { return keys_.backups().restoreDefault(); }
    QCoro::Task<> startAgain() override { return keys_.identity().startAgain(); }
    std::optional<DeviceApprovalCode> approvalCode() const override { return keys_.approval().approvalCode(); }
    QCoro::Task<bool> collect() override { return keys_.approval().collect(); }
    QCoro::Task<std::optional<QString>> approve(QString text) override { return keys_.approval().approve(std::move(text)); }
    QCoro::Task<> retryKey() override { return keys_.identity().retryKey(); }
    QCoro::Task<> startWithNewKey() override { return keys_.identity().startWithNewKey(); }
    QCoro::Task<bool> shouldAskAboutSpeed() override;
    QCoro::Task<bool> encryptsLargeFiles() override;
    QCoro::Task<> setEncryptLargeFiles(bool on) override;

private:
    DeviceKeys& keys_;
    FileLocking& locking_;
};

}  // namespace velto
