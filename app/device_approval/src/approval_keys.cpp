/*
 * Serves the process-wide key interface and forwards the large-file questions to FileLocking.
 * DeviceKeys' change signal is passed on as the interface's own, so a screen needs one connection
 * only.
 */
#include "device_approval/src/approval_keys.h"

#include "e2e/src/file_locking.h"

namespace velto {

ApprovalKeys& ApprovalKeys::instance() {
    // Built on first use and never deleted, so references to it stay valid until the process ends.
    static auto* keys = new DeviceApprovalKeys(DeviceKeys::instance(), FileLocking::instance());
    return *keys;
}

DeviceApprovalKeys::DeviceApprovalKeys(DeviceKeys& keys, FileLocking& locking, QObject* parent)
    : ApprovalKeys(parent), keys_(keys), locking_(locking) {
    connect(&keys_, &DeviceKeys::changed, this, &ApprovalKeys::changed);
}

QCoro::Task<bool> DeviceApprovalKeys::shouldAskAboutSpeed() { return locking_.shouldAskAboutSpeed(); }
QCoro::Task<bool> DeviceApprovalKeys::encryptsLargeFiles() { return locking_.always(); }
QCoro::Task<> DeviceApprovalKeys::setEncryptLargeFiles(bool on) { return locking_.setAlways(on); }

}  // namespace velto
