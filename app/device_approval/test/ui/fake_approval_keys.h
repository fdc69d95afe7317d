#pragma once
// Keys of a device as the approval pages see them, set by the test: the key problem, the need
// for approval, the backup state and the answers of restores, collections and approvals. Every
// call is counted, so a test can tell a poll from a restore.
#include "device_approval/src/approval_keys.h"
#include "toolkit_core/src/timers.h"

#include <QList>
#include <exception>

namespace velto::testing_support {

class FakeApprovalKeys : public ApprovalKeys {
public:
    std::optional<QString> problem;
    bool waitsForApproval = false;
    std::optional<QString> checkCode;
    std::optional<KeyBackupState> backup;  // none: reading it fails
    std::optional<QString> defaultRestore = QStringLiteral("There is no backup for this account.");
    std::optional<QString> pinRestore = QStringLiteral("That PIN doesn't open the backup.");
    bool collects = false;
    bool collectHangs = false;  // a poll stays on the wire while set
    bool keysReady = true;      // ready() waits on the clock while false
    bool slow = false;
    std::optional<DeviceApprovalCode> code;
    std::optional<QString> approveAnswer;
    QStringList approved;
    QStringList pinsTried;
    int collections = 0;
    int defaultRestores = 0;
    QList<bool> largeFiles;

    void set(std::optional<QString> newProblem, bool needs) {
        problem = std::move(newProblem);
        waitsForApproval = needs;
        emit changed();
    }
    // The keys arrived: nothing waits any more.
    void settle() {
        waitsForApproval = false;
        checkCode = QStringLiteral("12345 67890 12345 67890");
        emit changed();
    }

    std::optional<QString> keyProblem() const override { return problem; }
    bool needsApproval() const override { return waitsForApproval; }
    std::optional<QString> identityCode() const override { return checkCode; }
    QCoro::Task<> ready() override {
        while (!keysReady) co_await delay(std::chrono::milliseconds(100));
    }
    QCoro::Task<KeyBackupState> backupState() override {
        if (!backup) throw std::runtime_error("backup state unavailable");
        co_return *backup;
    }
    QCoro::Task<bool> saveDefaultBackup() override { co_return true; }
    QCoro::Task<> saveBackup(QString, bool) override { co_return; }
    QCoro::Task<std::optional<QString>> restoreBackup(QString pin) override {
        pinsTried.append(pin);
        co_return pinRestore;
    }
    QCoro::Task<std::optional<QString>> restoreDefaultBackup() override {
        ++defaultRestores;
        co_return defaultRestore;
    }
    QCoro::Task<> startAgain() override { co_return; }
    std::optional<DeviceApprovalCode> approvalCode() const override { return code; }
    QCoro::Task<bool> collect() override {
        ++collections;
        while (collectHangs) co_await delay(std::chrono::milliseconds(100));
        co_return collects;
    }
    QCoro::Task<std::optional<QString>> approve(QString text) override {
        approved.append(text);
        co_return approveAnswer;
    }
    QCoro::Task<> retryKey() override { co_return; }
    QCoro::Task<> startWithNewKey() override { co_return; }
    QCoro::Task<bool> shouldAskAboutSpeed() override { co_return slow; }
    QCoro::Task<bool> encryptsLargeFiles() override { co_return true; }
    QCoro::Task<> setEncryptLargeFiles(bool on) override {
        largeFiles.append(on);
        co_return;
    }
};

}  // namespace velto::testing_support
