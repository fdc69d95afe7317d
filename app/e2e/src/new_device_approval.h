#pragma once
// Approving a new device of the account: the code the new device shows, the approval on a
// device that holds the account's bundle (the new device joins the list and gets the bundle
// sealed for it), and the new device collecting what was sealed for it. The key manager
// (device_keys.h) owns it.
#include "e2e/src/account_keys.h"
#include "e2e/src/device_identity.h"
#include "e2e/src/device_keys_approval_code.h"
#include "e2e/src/device_keys_calls.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class NewDeviceApproval {
public:
    static constexpr int maxDevices = 5;

    NewDeviceApproval(DeviceKeysCalls& calls, DeviceIdentity& identity, KeyManagerEvents& events);

    // The code this device shows to be approved; none before it has a key.
    std::optional<DeviceApprovalCode> approvalCode() const;
    // None when the device of the code was approved, else the sentence why not.
    QCoro::Task<std::optional<QString>> approve(QString code);
    // Takes the bundles sealed for this device; true when one was the account's.
    QCoro::Task<bool> collect();

private:
    QCoro::Task<bool> approvedBy(const AccountKeys& bundle, const QString& sealed);

    DeviceKeysCalls& calls_;
    DeviceIdentity& identity_;
    KeyManagerEvents& events_;
};

}  // namespace velto
