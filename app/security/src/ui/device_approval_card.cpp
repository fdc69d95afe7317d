/*
 * Draws the card as one widget that is thrown away and built again from the approval state, the
 * last backup reading and the large-file setting. The constructor draws once with what is known at
 * that moment, then starts two separate reads, each of which stores its result and draws again. A
 * tap runs a coroutine through run(), and the ones that open a page or notice read the backup
 * again afterwards.
 */
#include "security/src/ui/device_approval_card.h"

#include "device_approval/src/approval_keys.h"
#include "device_approval/src/ui/new_device_page.h"
#include "device_approval/src/ui/recovery_pin_notice.h"
#include "security/src/encryption_state.h"
#include "security/src/ui/approve_device_page.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_status_tile.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"

#include <QVBoxLayout>

namespace velto {

namespace {

// The return after the switch covers a value outside the named looks. With no default label, a
// compiler that checks enum switches can point out a look added later.
VeltoStatus statusOf(BackupLook look) {
    switch (look) {
    case BackupLook::fine:
        return VeltoStatus::fine;
    case BackupLook::partly:
        return VeltoStatus::partly;
    case BackupLook::wrong:
        return VeltoStatus::wrong;
    }
    return VeltoStatus::partly;
}

}  // namespace

DeviceApprovalCard::DeviceApprovalCard(ApprovalKeys& keys, VeltoFolds& folds, QWidget* parent)
    : QWidget(parent), keys_(keys), folds_(folds) {
    setObjectName("deviceApprovalCard");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, Theme::of(parent).metrics.spacing.m);
    // The signal alone does not prove that approval changed, so the drawn state is compared first.
    // With false drawn and approval still needed, false == false returns early and the widgets
    // stay; once approved, false == true fails and the card is rebuilt.
    connect(&keys_, &ApprovalKeys::changed, this, [this] {
        if (approvedShown_ == !keys_.needsApproval()) return;
        redraw();
    });
    redraw();
    run(QStringLiteral("backup state"), [this] { return readBackup(); });
    run(QStringLiteral("encrypt large files"), [this] { return readLargeFiles(); });
}

void DeviceApprovalCard::run(const QString& area, std::function<QCoro::Task<>()> work) {
    startOwnedTask(this, area, std::move(work));
}

void DeviceApprovalCard::redraw() {
    // Null on the first call, which delete accepts. Later calls destroy the old fold card at once,
    // so a pointer to it must not be kept across a redraw.
    delete card_;
    const bool approved = !keys_.needsApproval();
    // Remembers what is on screen, for the comparison in the changed handler.
    approvedShown_ = approved;
    const EncryptionSummary summary = encryptionSummary(approved, backup_);
    card_ = new VeltoFoldCard(folds_, foldKey,
                              {.icon = QStringLiteral("enhanced_encryption"),
                               .title = QStringLiteral("Encryption"),
                               .subtitle = summary.subtitle,
                               .warning = summary.warning,
                               .body = rows(approved, this)},
                              std::nullopt, false, this);
    layout()->addWidget(card_);
}

// Approval decides the device tile, whether the backup tile can be tapped, and whether the
// approving row and check code exist. The large-file switch is built either way.
QWidget* DeviceApprovalCard::rows(bool approved, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* body = new QWidget(parent);
    QVBoxLayout* column = flushColumn(body);
    if (approved) {
        column->addWidget(new VeltoStatusTile(QStringLiteral("devices"), QStringLiteral("This device"), VeltoStatus::fine,
                                              QStringLiteral("Approved"),
                                              QStringLiteral("It reads and sends your locked messages"), {}, body));
    } else {
        column->addWidget(new VeltoStatusTile(
            QStringLiteral("devices"), QStringLiteral("This device"), VeltoStatus::wrong, QStringLiteral("Not approved"),
            QStringLiteral("It cannot read or send locked messages until a device you already use approves it"),
            [this] {
                // The page is made inside the inner lambda, so without a navigator open() returns
                // before any page is created.
                run(QStringLiteral("new device page"),
                    [this] { return open([this] { return new NewDevicePage(keys_, false); }); });
            },
            body));
    }
    const BackupRow backup = backupRow(backup_);
    // Stays an empty function while the device waits for approval, which leaves the backup tile
    // without a tap action.
    std::function<void()> onBackupTap;
    if (approved) onBackupTap = [this] { run(QStringLiteral("recovery PIN"), [this] { return protectBackup(); }); };
    column->addWidget(new VeltoStatusTile(QStringLiteral("vpn_key"), QStringLiteral("Key backup"), statusOf(backup.look),
                                          backup.word, backup.detail, onBackupTap, body));

    const QString switchTitle = QStringLiteral("Encrypt large files");
    const QString switchLine = QStringLiteral("Off: files over 25 MB are not encrypted");
    // Shows on until the setting has been read; readLargeFiles() then redraws with the stored
    // value.
    auto* toggle = new ToggleSwitch(encryptLargeFiles_.value_or(true), body);
    toggle->setAccessibleName(switchTitle);
    toggle->setAccessibleDescription(switchLine);
    // Connected after construction, so giving the switch its starting value does not write that
    // value back to the keys.
    connect(toggle, &ToggleSwitch::toggled, this, [this](bool on) {
        // Kept here first, so a redraw for another reason, such as a backup reading that arrives
        // late, builds the switch in its new position.
        encryptLargeFiles_ = on;
        startTask(QStringLiteral("encrypt large files"), keys_.setEncryptLargeFiles(on));
    });
    column->addWidget(new ListRow({.title = switchTitle, .subtitle = switchLine, .trailing = toggle}, body));

    if (approved) {
        auto* approve = new ListRow(
            {.leading = new VeltoIcon(QStringLiteral("qr_code_scanner"), 24, s.primary, body),
             .title = QStringLiteral("Approve a new device"),
             .subtitle = QStringLiteral("Scan its code"),
             .onTap =
                 [this] {
                     run(QStringLiteral("approve page"), [this] { return open([this] { return new ApproveDevicePage(keys_); }); });
                 }},
            body);
        approve->setAccessibleName(QStringLiteral("Approve a new device"));
        KitAccessible::markButton(approve);
        column->addWidget(approve);
        // The row is left out when the keys have no code to give.
        if (const std::optional<QString> code = keys_.identityCode())
            column->addWidget(new ListRow({.title = QStringLiteral("Account check code"), .subtitle = *code}, body));
    }
    return body;
}

// A failure leaves backup_ alone and draws nothing, so a repeated read that fails keeps the last
// known state on the card.
QCoro::Task<> DeviceApprovalCard::readBackup() {
    try {
        auto reading = guarded(this, keys_.backupState());
        const KeyBackupState state = co_await reading;
        backup_ = state;
        redraw();
    } catch (const std::exception&) {
        // The row stays at "Checking…".
    }
}

// Has no catch of its own: a failure leaves before the assignment, and the switch keeps its
// present position.
QCoro::Task<> DeviceApprovalCard::readLargeFiles() {
    auto reading = guarded(this, keys_.encryptsLargeFiles());
    const bool on = co_await reading;
    encryptLargeFiles_ = on;
    redraw();
}

// The backup is read only after the push has been awaited, since the page may have changed it.
// Without a navigator the second read is skipped too.
QCoro::Task<> DeviceApprovalCard::open(std::function<QWidget*()> page) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) co_return;  // the card is not on any navigator (nothing to open the page on)
    auto pushing = guarded(this, navigator->push(PageRoute::of(std::move(page))));
    co_await pushing;
    auto reading = readBackup();
    co_await reading;
}

// The notice can change how the backup is protected, so the state is read again once it is done.
QCoro::Task<> DeviceApprovalCard::protectBackup() {
    auto noticing = guarded(this, showRecoveryPinNotice(this, keys_));
    co_await noticing;
    auto reading = readBackup();
    co_await reading;
}

}  // namespace velto
