#pragma once
// The page of a device that waits for the account keys: the approval code as a QR code for
// another device to scan (a new one every 840 s, each valid for 15 minutes), a check for key
// bundles every 10 s, and the ways to restore the keys from the backup. Shown by the approval
// gate, and from the encryption card while this device is not approved.
#include "device_approval/src/approval_keys.h"
#include "pin_qr/src/ui/qr_code_view.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/page_frame.h"

#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {


class NewDevicePage : public PageFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds codeRenewal{840};
    static constexpr std::chrono::seconds bundleCheck{10};

    NewDevicePage(ApprovalKeys& keys, bool fromGate, QWidget* parent = nullptr);

    const std::optional<DeviceApprovalCode>& code() const { return code_; }
    bool isApproved() const { return approved_; }
    bool isSettingUp() const { return settingUp_; }
    bool isPolling() const { return pollTimer_.isActive(); }
    // The QR code on screen, or null while there is no code.
    QrCodeView* codeView() const { return codeView_; }

private:
    // Shows the part of the page for where the device stands: setting up, waiting, approved.
    void showState();
    // The restore buttons take presses only while nothing holds the keys.
    void showBusy();
    void showCode();
    void showBackupWays();
    QCoro::Task<> codeOnceReady();
    QWidget* settingUpBox(QWidget* parent);
    QWidget* waiting(QWidget* parent);
    void newCode();
    void check();
    QCoro::Task<> readBackupState();
    QCoro::Task<> setUpBySelf();
    QCoro::Task<> restore(std::function<QCoro::Task<std::optional<QString>>()> action);
    QCoro::Task<> restoreWithPin();
    QCoro::Task<> startAgain();
    void startRestore(std::function<QCoro::Task<>()> work);

    ApprovalKeys& keys_;
    bool fromGate_;
    std::optional<DeviceApprovalCode> code_;
    std::optional<KeyBackupState> backup_;
    bool busy_ = false;
    bool approved_ = false;
    bool settingUp_ = false;
    Timer codeTimer_;
    Timer pollTimer_;
    QWidget* content_ = nullptr;
    QWidget* settingUpBox_ = nullptr;
    QWidget* waiting_ = nullptr;
    QWidget* approvedPanel_ = nullptr;
    QWidget* codeHolder_ = nullptr;
    QWidget* backupHolder_ = nullptr;
    QWidget* backupButton_ = nullptr;
    QWidget* again_ = nullptr;
    QWidget* busySpinner_ = nullptr;
    QrCodeView* codeView_ = nullptr;
};

}  // namespace velto
