/*
 * Asks the member how the key backup is to be protected and saves it accordingly.
 * showRecoveryPinNotice() offers the default PIN or an own one, and for the latter goes on to
 * askForPin(), which opens SetPinDialog or a plain password question. SetPinDialog checks the two
 * entries and closes itself through the Navigator with the PIN as its result, which travels back
 * through the awaited dialog. Since the asking widget may be destroyed during an await, the notice
 * watches it through a QPointer and drops its messages once it is gone.
 */
#include "device_approval/src/ui/recovery_pin_notice.h"

#include "device_approval/src/approval_keys.h"
#include "device_approval/src/recovery_pin.h"
#include "device_approval/src/ui/approval_labels.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/friendly_error.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// Results the two buttons close the notice with; showRecoveryPinNotice() compares the answer with
// defaultChoice and treats the other one as the wish for an own PIN.
const QString ownChoice = QStringLiteral("own");
const QString defaultChoice = QStringLiteral("default");

// The pointer turns null when the widget is destroyed, so a save that finishes after its page has
// gone ends silently.
void showWhileMounted(const QPointer<const QWidget>& context, const QString& text) {
    if (context) NotificationBar::show(context, text);
}

}  // namespace

QCoro::Task<> showRecoveryPinNotice(const QWidget* context, ApprovalKeys& keys) {
    // Taken before the first await; the raw context pointer must not be used after one.
    QPointer<const QWidget> watched(context);
    VeltoDialogParts parts{
        .title = QStringLiteral("Your recovery PIN"),
        .content =
            [](QWidget* parent) {
                return VeltoDialogFrame::words(
                    QStringLiteral("Your keys are backed up with your login number and handle as the PIN. A PIN of "
                                   "your own is safer, but if you forget it, nobody can recover your messages."),
                    parent);
            },
        .actions = {DialogAction::closing(QStringLiteral("Set my own PIN"), DialogButtonKind::text, ownChoice),
                    DialogAction::closing(QStringLiteral("Use the default"), DialogButtonKind::filled, defaultChoice)},
    };
    auto asking = veltoDialog<QString>(context, std::move(parts));
    const std::optional<QString> choice = co_await asking;
    // Dismissing the notice without a choice saves nothing, and neither does a choice whose page
    // has gone.
    if (!choice || !watched) co_return;
    try {
        if (*choice == defaultChoice) {
            auto saving = keys.saveDefaultBackup();
            const bool saved = co_await saving;
            // False means there was no login handle to make the default PIN from, so nothing was
            // saved and the member is sent to the other choice.
            showWhileMounted(watched, saved ? QStringLiteral("Your keys are backed up.")
                                            : QStringLiteral("Your account has no login handle yet. Set your own PIN instead."));
            co_return;
        }
        // watched was checked above and nothing is awaited on this path in between, so it still
        // points to a live widget here.
        auto pinAsked = askForPin(watched, true);
        const std::optional<QString> pin = co_await pinAsked;
        // Cancelling the PIN dialog ends the notice without a message and without touching the
        // backup.
        if (!pin) co_return;
        co_await keys.saveBackup(*pin, true);
        showWhileMounted(watched, QStringLiteral("Your keys are backed up with your PIN."));
    } catch (const std::exception& error) {
        // Reached by a failure of either save or of the PIN dialog, so both choices report trouble
        // in the same words.
        showWhileMounted(watched, QStringLiteral("Couldn't back up your keys: ") + friendlyError(error));
    }
}

// Both branches answer with an optional QString, so callers handle a cancelled set-PIN dialog and
// a cancelled question alike.
QCoro::Task<std::optional<QString>> askForPin(const QWidget* context, bool confirm) {
    if (confirm) {
        // The builder supplies a whole widget in place of title, content and actions, because this
        // dialog must be able to refuse OK and stay open.
        VeltoDialogParts parts{.builder = [](QWidget* parent) { return new SetPinDialog(parent); }};
        auto asking = veltoDialog<QString>(context, std::move(parts));
        co_return co_await asking;
    }
    AskTextOptions options{.label = QStringLiteral("PIN"), .kind = VeltoTextKind::password};
    auto asking = askText(context, QStringLiteral("Enter your recovery PIN"), std::move(options));
    const std::optional<QString> answer = co_await asking;
    if (!answer) co_return std::nullopt;
    co_return answer->trimmed();
}

// The typed text lives in the two controllers, which the dialog owns, and not in the fields. A
// field built anew over the same controller, masked or plain, therefore shows what was typed
// before.
SetPinDialog::SetPinDialog(QWidget* parent)
    : QWidget(parent), pin_(new TextController({}, this)), again_(new TextController({}, this)) {
    const Theme& theme = Theme::of(parent);
    auto* content = new QWidget;
    QVBoxLayout* column = flushColumn(content, theme.metrics.spacing.s);
    column->addWidget(VeltoDialogFrame::words(QStringLiteral("At least 8 characters. Longer is much stronger: anyone "
                                                             "who gets the backup can keep guessing."),
                                              content));
    column->addWidget(pinRow(pin_, QStringLiteral("PIN"), pinField_, content));
    column->addWidget(pinRow(again_, QStringLiteral("PIN again"), againField_, content));
    // Starts empty and hidden, so it shows no message until confirm() finds a problem.
    error_ = wrappedLabel({}, theme.text.bodySmall, theme.scheme.error, content);
    error_->hide();
    column->addWidget(error_);
    // Cancel closes by itself with an invalid QVariant, which carries no PIN. OK has a callback
    // instead of a fixed result, since it closes only when confirm() accepts the entries.
    auto* frame = new VeltoDialogFrame(
        {.icon = DialogIcon{.glyph = QStringLiteral("vpn_key")},
         .title = QStringLiteral("Set your own PIN"),
         .content = content,
         .actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, QVariant()),
                     DialogAction{QStringLiteral("OK"), DialogButtonKind::filled, [this](QWidget*) { confirm(); }}}},
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // Waits for the next turn of the event loop, because a field can take the focus properly only
    // once the dialog is on screen. With pinField_ as the context the call is dropped if that
    // field is destroyed first, so pinRow() must have filled pinField_ by now.
    QTimer::singleShot(0, pinField_, [this] {
        if (pinField_) pinField_->input()->setFocus();
    });
}

// field is a reference to the member pinField_ or againField_. The builder writes the field it
// creates there, so the member follows the latest one; the reference stays valid because it names
// a member of this dialog and not a local.
QWidget* SetPinDialog::pinRow(TextController* text, const QString& label, TextField*& field, QWidget* parent) {
    return new PasswordEye(
        [this, text, label, &field](QWidget* holder, bool masked, QToolButton* eye) {
            auto* row = new QWidget(holder);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            field = new TextField(text, {.label = label, .obscure = masked}, row);
            // Asks input methods not to store what is typed or offer it as a prediction.
            field->input()->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
            if (text == pin_) {
                // Looks againField_ up when Return is pressed, not when connecting: the PIN row is
                // built first, while againField_ is still null.
                connect(field->input(), &QLineEdit::returnPressed, this, [this] { againField_->input()->setFocus(); });
            } else {
                // Return in the second field does the same as OK.
                connect(field->input(), &QLineEdit::returnPressed, this, &SetPinDialog::confirm);
            }
            line->addWidget(field, 1);
            line->addWidget(eye, 0, Qt::AlignBottom);
            return row;
        },
        parent);
}

// isVisible() is false while the dialog itself is not on screen, even if the label was told to
// show. isHidden() looks at the label's own state, so an error set by confirm() is reported in
// that case too.
QString SetPinDialog::shownError() const { return error_->isVisible() || !error_->isHidden() ? error_->text() : QString(); }

// An entry that fails the check leaves the dialog open with the text still in both fields.
// "1234567" typed twice, for example, shows "At least 8 characters." and closes nothing.
void SetPinDialog::confirm() {
    const QString pin = pin_->text();
    if (const std::optional<QString> problem = recoveryPinProblem(pin, again_->text())) {
        error_->setText(*problem);
        error_->show();
        return;
    }
    // Hands over the PIN as typed, the same string that was checked.
    Navigator::close(this, pin);
}

}  // namespace velto
