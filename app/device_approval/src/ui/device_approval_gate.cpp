/*
 * Chooses one of three pages from the state of the keys and chooses again at each change signal.
 * showing_ records which kind is up, so a repeated signal does not rebuild a page and lose what
 * the member was doing there. Beside that, a task started once by the constructor asks the two
 * start questions, about encryption speed and about the backup.
 */
#include "device_approval/src/ui/device_approval_gate.h"

#include "device_approval/src/approval_keys.h"
#include "device_approval/src/ui/new_device_page.h"
#include "device_approval/src/ui/no_key_page.h"
#include "device_approval/src/ui/recovery_pin_notice.h"
#include "toolkit/src/ui/gate_page.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QVBoxLayout>

namespace velto {

DeviceApprovalGate::DeviceApprovalGate(ApprovalKeys& keys, std::function<QWidget*(QWidget* parent)> child, QWidget* parent)
    : QWidget(parent), keys_(keys), makeChild_(std::move(child)) {
    setObjectName("deviceApprovalGate");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&keys_, &ApprovalKeys::changed, this, &DeviceApprovalGate::choose);
    choose();
    startOwnedTask(this, QStringLiteral("key backup"), [this] { return askAtStart(); });
}

// Goes from the most basic lack to none: key problem, then missing approval, then the home screen.
// With both a key problem and a pending approval, the no-key page wins.
void DeviceApprovalGate::choose() {
    // A device without its own key cannot even be approved, so that comes first.
    if (const std::optional<QString> problem = keys_.keyProblem()) {
        if (showing_ != Showing::noKey) {
            showing_ = Showing::noKey;
            show(new NoKeyPage(keys_, *problem, this));
        }
        return;
    }
    if (keys_.needsApproval()) {
        if (showing_ != Showing::newDevice) {
            showing_ = Showing::newDevice;
            show(new NewDevicePage(keys_, true, this));
        }
        return;
    }
    if (showing_ == Showing::child) return;
    showing_ = Showing::child;
    // Made on the first settled state and reused later, so a device that falls back to an approval
    // page returns to the same home screen. child_ must be set before show(), which passes it on.
    if (!child_) child_ = makeChild_(this);
    show(child_);
}

void DeviceApprovalGate::show(QWidget* page) { showGatePage(this, shown_, child_, page); }

QCoro::Task<> DeviceApprovalGate::askAtStart() {
    try {
        // Awaited tasks are kept in named locals, as restoreWithPin() in the new-device page
        // explains.
        auto readying = guarded(this, keys_.ready());
        co_await readying;
        if (asked_) co_return;
        // Not awaited: the backup notice may open over the speed question.
        startOwnedTask(this, QStringLiteral("slow encryption"), [this] { return askAboutSpeed(); });
        // The wait counts from when the keys are ready: ready after 2 s means the backup state is
        // read at about 5 s.
        auto waiting = guarded(this, delay(backupQuestionAfter));
        co_await waiting;
        // No identity code means no account keys, so there is nothing to back up yet.
        if (!keys_.identityCode()) co_return;
        asked_ = true;
        auto reading = guarded(this, keys_.backupState());
        const KeyBackupState backup = co_await reading;
        // The notice is only for an account that has no backup kept.
        if (backup.kept) co_return;
        auto noticing = guarded(this, showRecoveryPinNotice(this, keys_));
        co_await noticing;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("key backup: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> DeviceApprovalGate::askAboutSpeed() {
    // The setting changes only after two yeses, slow here and confirmed by the member; either no
    // ends the task with the setting untouched.
    auto checking = guarded(this, keys_.shouldAskAboutSpeed());
    const bool slow = co_await checking;
    if (!slow) co_return;
    VeltoConfirmParts parts{.words = QStringLiteral("Encrypting a 50 MB file takes over 10 s here. Turn off Encrypt large "
                                                    "files? Files up to 25 MB stay encrypted."),
                            .cancelLabel = QStringLiteral("Keep it on"),
                            .confirmLabel = QStringLiteral("Turn it off")};
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Encrypting large files is slow here"), std::move(parts)));
    const bool off = co_await asking;
    if (!off) co_return;
    auto turning = guarded(this, keys_.setEncryptLargeFiles(false));
    co_await turning;
}

}  // namespace velto
