/*
 * Brings the account keys to this device by three routes: a poll for a bundle from an approving
 * device, an automatic try of the default backup when opened by the gate, and a restore the member
 * starts. Each route ends by setting approved_, which is never cleared again, and calling
 * showState(), which derives the visible part from settingUp_ and approved_. busy_ marks a running
 * poll or restore and disables the buttons. The code shown for scanning is renewed by its own
 * timer, independent of these routes.
 */
#include "device_approval/src/ui/new_device_page.h"

#include "device_approval/src/ui/approval_labels.h"
#include "device_approval/src/ui/approved_panel.h"
#include "device_approval/src/ui/recovery_pin_notice.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int qrSide = 280;
constexpr int qrMargin = 12;

}  // namespace

// Order matters: both boxes are built before any task or timer starts, because newCode(),
// showBackupWays() and showState() use the holders, buttons and spinner that waiting() creates.
// waiting() in turn reads fromGate_, so that is set in the initialiser list.
NewDevicePage::NewDevicePage(ApprovalKeys& keys, bool fromGate, QWidget* parent)
    : PageFrame({}, parent), keys_(keys), fromGate_(fromGate) {
    setObjectName("newDevicePage");
    setReadableWidth(true);
    content_ = new QWidget(body());
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    settingUpBox_ = settingUpBox(content_);
    column->addWidget(settingUpBox_);
    waiting_ = waiting(content_);
    column->addWidget(waiting_);
    bodyLayout()->insertWidget(0, content_);
    startOwnedTask(this, QStringLiteral("backup state"), [this] { return readBackupState(); });
    newCode();
    // Keys still loading give no code yet: take one as soon as they are ready.
    if (!code_) startOwnedTask(this, QStringLiteral("approval code"), [this] { return codeOnceReady(); });
    // At 840 s a code valid for 900 s is replaced with 60 s left, so the one on screen does not
    // run out between renewals.
    codeTimer_ = Timer::periodic(codeRenewal, [this] { newCode(); }, this);
    pollTimer_ = Timer::periodic(bundleCheck, [this] { check(); }, this);
    if (fromGate_) startOwnedTask(this, QStringLiteral("default backup"), [this] { return setUpBySelf(); });
    // A page opened outside the gate skips setUpBySelf(), so this call gives it its first title
    // and visible part.
    showState();
}

QCoro::Task<> NewDevicePage::codeOnceReady() {
    try {
        auto readying = guarded(this, keys_.ready());
        co_await readying;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("approval code: ") + errorText(error));
        co_return;
    }
    // Checked again because the renewal timer may have made a code during the wait.
    if (!code_) newCode();
}

// Can be called at any time and repeatedly, as it works everything out from the flags. Setting up
// wins over approved: with both set, only the spinner box shows; once settingUp_ is false, the
// approved panel takes its place.
void NewDevicePage::showState() {
    settingUpBox_->setVisible(settingUp_);
    if (settingUp_) {
        setTitle({});
        setCentredVertically(true);
    } else {
        // The gate's page has no way back: the device stays here until it holds the keys.
        setTitle(QStringLiteral("Approve this device"));
        setCentredVertically(approved_);
    }
    // Made only once approved, so that identityCode() is read after the keys have arrived, and
    // kept from then on. The gate's page passes an empty callback and gets no Done button, since
    // the gate swaps pages itself when the keys change.
    if (approved_ && !approvedPanel_) {
        std::function<void()> done;
        if (!fromGate_) done = [this] { Navigator::close(this); };
        approvedPanel_ = new ApprovedPanel(keys_.identityCode(), done, content_);
        content_->layout()->addWidget(approvedPanel_);
    }
    if (approvedPanel_) approvedPanel_->setVisible(!settingUp_ && approved_);
    waiting_->setVisible(!settingUp_ && !approved_);
    showBusy();
}

QWidget* NewDevicePage::settingUpBox(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* box = new QWidget(parent);
    QVBoxLayout* column = flushColumn(box, theme.metrics.spacing.l);
    column->addWidget(new BusySpinner(40, 3, theme.scheme.primary, box), 0, Qt::AlignHCenter);
    column->addWidget(wrappedLabel(QStringLiteral("Setting up locked messages on this device…"), theme.text.bodyLarge,
                                   theme.scheme.onSurface, box, Qt::AlignHCenter));
    return box;
}

QWidget* NewDevicePage::waiting(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* box = new QWidget(parent);
    QVBoxLayout* column = flushColumn(box, theme.metrics.spacing.m);
    if (fromGate_) {
        column->addWidget(new VeltoIcon(QStringLiteral("lock"), 48, s.primary, box), 0, Qt::AlignHCenter);
        column->addWidget(wrappedLabel(QStringLiteral("New device. Approve it from a device you already use."),
                                       theme.text.titleMedium, s.onSurface, box, Qt::AlignHCenter));
    }
    column->addWidget(wrappedLabel(QStringLiteral("On your other device: Settings › Encryption › Approve a new device. "
                                                  "Scan this code."),
                                   theme.text.bodyLarge, s.onSurface, box, Qt::AlignHCenter));
    codeHolder_ = new QWidget(box);
    (new QVBoxLayout(codeHolder_))->setContentsMargins(0, 0, 0, 0);
    column->addWidget(codeHolder_);
    column->addWidget(wrappedLabel(QStringLiteral("The code refreshes every 15 minutes."), theme.text.bodySmall,
                                   theme.mutedText(), box, Qt::AlignHCenter));
    // Empty until the backup's state is known.
    backupHolder_ = new QWidget(box);
    (new QVBoxLayout(backupHolder_))->setContentsMargins(0, 0, 0, 0);
    column->addWidget(backupHolder_);
    auto* again = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("I lost all my devices: start again"), {}, box);
    // A long label may run under the button's ends on a narrow window rather than widen the page.
    again->setSizePolicy(QSizePolicy::Ignored, again->sizePolicy().verticalPolicy());
    // The check for a running poll or restore comes before the confirmation opens, so a press
    // during one does nothing.
    connect(again, &QPushButton::clicked, this, [this] { startRestore([this] { return startAgain(); }); });
    column->addWidget(again);
    again_ = again;
    busySpinner_ = new BusySpinner(32, 3, s.primary, box);
    column->addWidget(busySpinner_, 0, Qt::AlignHCenter);
    return box;
}

// A new code takes the old one's place; the rest of the page stays as it is.
void NewDevicePage::showCode() {
    // The old view is gone at once, so a pointer from codeView() must not be kept across a
    // renewal. On the first call it is null, which delete accepts.
    delete codeView_;
    codeView_ = nullptr;
    // Hides the holder while keys are loading, and codeView_ stays null.
    codeHolder_->setVisible(code_.has_value());
    if (!code_) return;
    codeView_ = new QrCodeView(code_->encode(), qrSide, qrMargin, codeHolder_);
    codeView_->setAccessibleName(QStringLiteral("Approval code"));
    static_cast<QVBoxLayout*>(codeHolder_->layout())->addWidget(codeView_, 0, Qt::AlignHCenter);
}

// Adds one widget to the holder and clears nothing, so it must run only once; readBackupState(),
// its one caller, is started once by the constructor. No backup gives an explanation without a
// button, a PIN of the member's own asks for it, and otherwise the default PIN is used without
// asking.
void NewDevicePage::showBackupWays() {
    if (!backup_) return;
    const Theme& theme = Theme::of(this);
    QWidget* way = nullptr;
    if (!backup_->kept) {
        way = wrappedLabel(QStringLiteral("Your account has no key backup yet, so a PIN cannot bring the keys here: a "
                                          "device you already use has to approve this one with the code above. Start "
                                          "again only if you have lost every device."),
                           theme.text.bodySmall, theme.mutedText(), backupHolder_, Qt::AlignHCenter);
    } else if (backup_->ownPin) {
        auto* button = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Use my recovery PIN"), {}, backupHolder_);
        connect(button, &QPushButton::clicked, this, [this] { startRestore([this] { return restoreWithPin(); }); });
        way = backupButton_ = button;
    } else {
        auto* button = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Use the default PIN"), {}, backupHolder_);
        connect(button, &QPushButton::clicked, this, [this] {
            startRestore([this] { return restore([this] { return keys_.restoreDefaultBackup(); }); });
        });
        way = backupButton_ = button;
    }
    backupHolder_->layout()->addWidget(way);
    // A poll may be running when the button is made, so it has to take over the current busy
    // state.
    showBusy();
}

void NewDevicePage::showBusy() {
    // Null until the backup state is known, and for good when no backup is kept.
    if (backupButton_) backupButton_->setEnabled(!busy_);
    again_->setEnabled(!busy_);
    busySpinner_->setVisible(busy_);
}

void NewDevicePage::startRestore(std::function<QCoro::Task<>()> work) {
    if (busy_) return;
    startOwnedTask(this, QStringLiteral("restore keys"), std::move(work));
}

// approvalCode() may give none; that also replaces the previous code, and showCode() then hides
// the holder.
void NewDevicePage::newCode() {
    code_ = keys_.approvalCode();
    showCode();
}

void NewDevicePage::check() {
    // Keeps polls from overlapping: if one collect takes 25 s, the ticks at 10 s and 20 s after it
    // began return here. After a restore the timer still ticks, and approved_ stops the work.
    if (busy_ || approved_) return;
    // One thing at a time holds the keys: the restore buttons wait for the poll, and show it.
    busy_ = true;
    showBusy();
    startOwnedTask(this, QStringLiteral("collect keys"), [this]() -> QCoro::Task<> {
        bool collected = false;
        try {
            // An exception is caught here and counts as nothing collected, so the next tick tries
            // again.
            auto collecting = guarded(this, keys_.collect());
            collected = co_await collecting;
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("collect keys: ") + errorText(error));
        }
        // Must be cleared on failure too, or later ticks would return early and the buttons stay
        // disabled. It comes before showState(), which reads it through showBusy().
        busy_ = false;
        if (collected) {
            pollTimer_.cancel();
            approved_ = true;
        }
        showState();
    });
}

// On failure backup_ stays empty and no restore button appears; the code and starting again
// remain.
QCoro::Task<> NewDevicePage::readBackupState() {
    try {
        auto reading = guarded(this, keys_.backupState());
        backup_ = co_await reading;
        showBackupWays();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("backup state: ") + errorText(error));
    }
}

QCoro::Task<> NewDevicePage::setUpBySelf() {
    // Set before the first await, so the spinner covers the waiting part during the whole attempt.
    settingUp_ = true;
    showState();
    try {
        auto readying = guarded(this, keys_.ready());
        co_await readying;
        auto restoring = guarded(this, keys_.restoreDefaultBackup());
        const std::optional<QString> failure = co_await restoring;
        // None means success. A failure sentence is not shown; the page just moves on to the code
        // and the other ways.
        if (!failure) approved_ = true;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("default backup: ") + errorText(error));
    }
    settingUp_ = false;
    showState();
}

// Shared end of the restores the member starts. The action reports failure by a sentence or an
// exception, and both become one value: none leads to the approved panel, a sentence back to the
// waiting part with a notification.
QCoro::Task<> NewDevicePage::restore(std::function<QCoro::Task<std::optional<QString>>()> action) {
    busy_ = true;
    showState();
    std::optional<QString> failure;
    try {
        auto acting = guarded(this, action());
        failure = co_await acting;
    } catch (const std::exception& error) {
        failure = QStringLiteral("Couldn't open the backup: ") + friendlyError(error);
    }
    // Reached after a caught exception as well, so the buttons work again for another try.
    busy_ = false;
    if (!failure) approved_ = true;
    showState();
    if (failure) NotificationBar::show(this, *failure);
}

QCoro::Task<> NewDevicePage::restoreWithPin() {
    auto asking = guarded(this, askForPin(this));
    const std::optional<QString> pin = co_await asking;
    // A cancelled question ends here, before restore() has set busy_, so there is nothing to undo.
    if (!pin) co_return;
    const QString given = *pin;
    // Named first: a temporary inside a co_await is destroyed twice by g++ 12.
    std::function<QCoro::Task<std::optional<QString>>()> withPin = [this, given] { return keys_.restoreBackup(given); };
    auto restoring = restore(std::move(withPin));
    co_await restoring;
}

QCoro::Task<> NewDevicePage::startAgain() {
    VeltoConfirmParts parts{
        .words = QStringLiteral("Only if you've lost all your devices and have no backup. Your old locked messages can't "
                                "be read again, your other devices stop being approved, and everyone you chat with sees "
                                "a warning that your security key changed."),
        .confirmLabel = QStringLiteral("Start again"),
        .destructive = true};
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Start again?"), std::move(parts)));
    const bool sure = co_await asking;
    // Nothing has been changed up to here; the keys are touched only after the confirmation.
    if (!sure) co_return;
    // This lambda is itself a coroutine and reaches the page through its capture, so the closure
    // must outlive it. Moving it into restore(), which holds it as a parameter until it finishes,
    // ensures that.
    std::function<QCoro::Task<std::optional<QString>>()> fresh = [this]() -> QCoro::Task<std::optional<QString>> {
        auto starting = keys_.startAgain();
        co_await starting;
        // startAgain() returns no sentence, so getting here is success; an exception goes to the
        // catch in restore().
        co_return std::nullopt;
    };
    auto restoring = restore(std::move(fresh));
    co_await restoring;
}

}  // namespace velto
