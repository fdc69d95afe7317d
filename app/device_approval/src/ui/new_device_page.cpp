#include "device_approval/src/ui/new_device_page.h"

#include "device_approval/src/ui/approval_labels.h"
#include "device_approval/src/ui/approved_panel.h"
#include "device_approval/src/ui/recovery_pin_notice.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/friendly_error.h"
#include "ui/src/notification_bar.h"
#include "ui/src/velto_button.h"
#include "ui/src/velto_dialog.h"
#include "ui/src/velto_icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int qrSide = 280;
constexpr int qrMargin = 12;

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace

NewDevicePage::NewDevicePage(ApprovalKeys& keys, bool fromGate, QWidget* parent)
    : PageFrame({}, parent), keys_(keys), fromGate_(fromGate) {
    setObjectName("newDevicePage");
    setReadableWidth(true);
    startOwnedTask(this, QStringLiteral("backup state"), [this] { return readBackupState(); });
    newCode();
    // Keys still loading give no code yet: take one as soon as they are ready.
    if (!code_) startOwnedTask(this, QStringLiteral("approval code"), [this] { return codeOnceReady(); });
    codeTimer_ = Timer::periodic(codeRenewal, [this] { newCode(); }, this);
    pollTimer_ = Timer::periodic(bundleCheck, [this] { check(); }, this);
    if (fromGate_) startOwnedTask(this, QStringLiteral("default backup"), [this] { return setUpBySelf(); });
    redraw();
}

QCoro::Task<> NewDevicePage::codeOnceReady() {
    try {
        co_await guarded(this, keys_.ready());
    } catch (const OwnerGone&) {
        throw;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("approval code: ") + errorText(error));
        co_return;
    }
    if (!code_) newCode();
}

void NewDevicePage::redraw() {
    busyButtons_.clear();
    // A button of the old content may have led here: it goes once its press is over.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(body());
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    const Theme& theme = Theme::of(this);
    if (settingUp_) {
        setTitle({});
        setCentredVertically(true);
        column->setSpacing(theme.metrics.spacing.l);
        column->addWidget(new BusySpinner(40, 3, theme.scheme.primary, content_), 0, Qt::AlignHCenter);
        column->addWidget(wrappedLabel(QStringLiteral("Setting up locked messages on this device…"), theme.text.bodyLarge,
                                       theme.scheme.onSurface, content_, Qt::AlignHCenter));
    } else {
        // The gate's page has no way back: the device stays here until it holds the keys.
        setTitle(QStringLiteral("Approve this device"));
        setCentredVertically(approved_);
        if (approved_) {
            std::function<void()> done;
            if (!fromGate_) done = [this] { Navigator::close(this); };
            column->addWidget(new ApprovedPanel(keys_.identityCode(), done, content_));
        } else {
            column->addWidget(waiting(content_));
        }
    }
    bodyLayout()->insertWidget(0, content_);
}

QWidget* NewDevicePage::waiting(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const QColor muted = s.onSurfaceVariant.value_or(s.onSurface);
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme.metrics.spacing.m);
    if (fromGate_) {
        column->addWidget(new VeltoIcon(QStringLiteral("lock"), 48, s.primary, box), 0, Qt::AlignHCenter);
        column->addWidget(wrappedLabel(QStringLiteral("New device. Approve it from a device you already use."),
                                       theme.text.titleMedium, s.onSurface, box, Qt::AlignHCenter));
    }
    column->addWidget(wrappedLabel(QStringLiteral("On your other device: Settings › Encryption › Approve a new device. "
                                                  "Scan this code."),
                                   theme.text.bodyLarge, s.onSurface, box, Qt::AlignHCenter));
    if (code_) {
        codeView_ = new QrCodeView(code_->encode(), qrSide, qrMargin, box);
        codeView_->setAccessibleName(QStringLiteral("Approval code"));
        column->addWidget(codeView_, 0, Qt::AlignHCenter);
    }
    column->addWidget(wrappedLabel(QStringLiteral("The code refreshes every 15 minutes."), theme.text.bodySmall, muted, box,
                                   Qt::AlignHCenter));
    column->addWidget(backupWays(box));
    auto* again = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("I lost all my devices: start again"), {}, box);
    // A long label may run under the button's ends on a narrow window rather than widen the page.
    again->setSizePolicy(QSizePolicy::Ignored, again->sizePolicy().verticalPolicy());
    again->setEnabled(!busy_);
    busyButtons_.append(again);
    connect(again, &QPushButton::clicked, this, [this] { startRestore([this] { return startAgain(); }); });
    column->addWidget(again);
    if (busy_) column->addWidget(new BusySpinner(32, 3, s.primary, box), 0, Qt::AlignHCenter);
    return box;
}

QWidget* NewDevicePage::backupWays(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    if (!backup_) return new QWidget(parent);  // nothing until the state is known
    if (!backup_->kept) {
        return wrappedLabel(QStringLiteral("Your account has no key backup yet, so a PIN cannot bring the keys here: a "
                                           "device you already use has to approve this one with the code above. Start "
                                           "again only if you have lost every device."),
                            theme.text.bodySmall, theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface), parent,
                            Qt::AlignHCenter);
    }
    VeltoButton* button = nullptr;
    if (backup_->ownPin) {
        button = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Use my recovery PIN"), {}, parent);
        connect(button, &QPushButton::clicked, this, [this] { startRestore([this] { return restoreWithPin(); }); });
    } else {
        button = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Use the default PIN"), {}, parent);
        connect(button, &QPushButton::clicked, this, [this] {
            startRestore([this] { return restore([this] { return keys_.restoreDefaultBackup(); }); });
        });
    }
    button->setEnabled(!busy_);
    busyButtons_.append(button);
    return button;
}

void NewDevicePage::showBusy() {
    for (const QPointer<QWidget>& button : busyButtons_) {
        if (button) button->setEnabled(!busy_);
    }
}

void NewDevicePage::startRestore(std::function<QCoro::Task<>()> work) {
    if (busy_) return;
    startOwnedTask(this, QStringLiteral("restore keys"), std::move(work));
}

void NewDevicePage::newCode() {
    code_ = keys_.approvalCode();
    if (!settingUp_) redraw();
}

void NewDevicePage::check() {
    if (busy_ || approved_) return;
    // One thing at a time holds the keys: the restore buttons wait for the poll, and show it.
    busy_ = true;
    showBusy();
    startOwnedTask(this, QStringLiteral("collect keys"), [this]() -> QCoro::Task<> {
        bool collected = false;
        try {
            collected = co_await guarded(this, keys_.collect());
        } catch (const OwnerGone&) {
            throw;
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("collect keys: ") + errorText(error));
        }
        busy_ = false;
        if (!collected) {
            showBusy();
            co_return;
        }
        pollTimer_.cancel();
        approved_ = true;
        redraw();
    });
}

QCoro::Task<> NewDevicePage::readBackupState() {
    try {
        const KeyBackupState state = co_await guarded(this, keys_.backupState());
        backup_ = state;
        if (!settingUp_) redraw();
    } catch (const OwnerGone&) {
        throw;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("backup state: ") + errorText(error));
    }
}

QCoro::Task<> NewDevicePage::setUpBySelf() {
    settingUp_ = true;
    redraw();
    try {
        co_await guarded(this, keys_.ready());
        const std::optional<QString> failure = co_await guarded(this, keys_.restoreDefaultBackup());
        if (!failure) approved_ = true;
    } catch (const OwnerGone&) {
        throw;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("default backup: ") + errorText(error));
    }
    settingUp_ = false;
    redraw();
}

QCoro::Task<> NewDevicePage::restore(std::function<QCoro::Task<std::optional<QString>>()> action) {
    busy_ = true;
    redraw();
    std::optional<QString> failure;
    try {
        failure = co_await guarded(this, action());
    } catch (const OwnerGone&) {
        throw;
    } catch (const std::exception& error) {
        failure = QStringLiteral("Couldn't open the backup: ") + friendlyError(error);
    }
    busy_ = false;
    if (!failure) approved_ = true;
    redraw();
    if (failure) NotificationBar::show(this, *failure);
}

QCoro::Task<> NewDevicePage::restoreWithPin() {
    const std::optional<QString> pin = co_await guarded(this, askForPin(this));
    if (!pin) co_return;
    const QString given = *pin;
    // Named first: a temporary inside a co_await is destroyed twice by g++ 12.
    std::function<QCoro::Task<std::optional<QString>>()> withPin = [this, given] { return keys_.restoreBackup(given); };
    co_await restore(std::move(withPin));
}

QCoro::Task<> NewDevicePage::startAgain() {
    VeltoConfirmParts parts{
        .words = QStringLiteral("Only if you've lost all your devices and have no backup. Your old locked messages can't "
                                "be read again, your other devices stop being approved, and everyone you chat with sees "
                                "a warning that your security key changed."),
        .confirmLabel = QStringLiteral("Start again"),
        .destructive = true};
    auto asking = veltoConfirm(this, QStringLiteral("Start again?"), std::move(parts));
    const bool sure = co_await guarded(this, std::move(asking));
    if (!sure) co_return;
    std::function<QCoro::Task<std::optional<QString>>()> fresh = [this]() -> QCoro::Task<std::optional<QString>> {
        co_await keys_.startAgain();
        co_return std::nullopt;
    };
    co_await restore(std::move(fresh));
}

}  // namespace velto
