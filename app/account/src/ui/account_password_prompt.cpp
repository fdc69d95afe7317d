/*
 * Asks for a password in a dialog and hands it back only after the service matched it to the
 * account. askAccountPassword opens the dialog and awaits its result. Return in the field and the
 * confirm button both start check, which closes the dialog with the typed text on a match and
 * otherwise leaves it open with an error under the field. Both look at busy_ first, so a second
 * check can't start while one is running.
 */
#include "account/src/ui/account_password_prompt.h"

#include "account/src/services/velto_account.h"
#include "account/src/ui/account_field.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/friendly_error.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

AccountPasswordDialog::AccountPasswordDialog(VeltoAccount& account, AccountPasswordQuestion question, QWidget* parent)
    : QWidget(parent), account_(account), question_(std::move(question)) {
    auto* body = new QWidget(this);
    QVBoxLayout* column = flushColumn(body, Theme::of(parent).metrics.spacing.m);
    column->addWidget(VeltoDialogFrame::words(question_.words, body));
    field_ = new AccountField({.label = QStringLiteral("Your Velto One password"), .password = true}, body);
    column->addWidget(field_);
    connect(field_, &AccountField::submitted, this, [this] {
        if (!busy_) startOwnedTask(this, QStringLiteral("account password"), [this] { return check(); });
    });
    frame_ = new VeltoDialogFrame(
        {.icon = DialogIcon{.glyph = QStringLiteral("lock")},
         .title = question_.title,
         .content = body,
         .actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, {}),
                     {question_.confirmLabel, DialogButtonKind::filled,
                      [this](QWidget*) {
                          if (!busy_) startOwnedTask(this, QStringLiteral("account password"), [this] { return check(); });
                      }}}},
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    // Focus given to the dialog lands in the input, so the member can type at once.
    setFocusProxy(field_->input());
}

QCoro::Task<> AccountPasswordDialog::check() {
    // Read once, so the text handed back at the end is the very one the service checked.
    const QString password = field_->text();
    if (password.isEmpty()) {
        field_->setError(QStringLiteral("Type your password."));
        co_return;
    }
    setBusy(true);
    field_->setError(std::nullopt);
    const QString token = account_.deviceToken();
    // Lives outside the try block because the answer is read after it: a value means the password
    // matched, none means it did not.
    std::optional<AccountPassword> match;
    try {
        auto checking = guarded(this, account_.service().checkPassword(token, password));
        match = co_await checking;
    } catch (const std::exception& error) {
        setBusy(false);
        field_->setError(friendlyError(error));
        co_return;
    }
    if (match) {
        Navigator::close(this, password);
        co_return;
    }
    // Reached only on a definite no. An empty field and a failed request have returned above, so
    // neither is reported as a failed log-in.
    if (question_.failed) VeltoAccount::logInFailed(*question_.failed);
    setBusy(false);
    field_->setError(QStringLiteral("That is not your password."));
}

// Covers Cancel as well as the confirm button. Each path of check that keeps the dialog open after
// setBusy(true) must call this with false, or the member is left with a dead form.
void AccountPasswordDialog::setBusy(bool busy) {
    busy_ = busy;
    field_->setEnabled(!busy);
    for (QWidget* button : frame_->actions()->buttons()) button->setEnabled(!busy);
}

QCoro::Task<std::optional<QString>> askAccountPassword(const QWidget* context, VeltoAccount& account,
                                                       AccountPasswordQuestion question) {
    // The builder keeps its own copy of the question but only a reference to the account, which
    // must outlive the dialog.
    VeltoDialogParts parts{.dismissible = true, .builder = [&account, question](QWidget* parent) -> QWidget* {
                               return new AccountPasswordDialog(account, question, parent);
                           }};
    auto asking = veltoDialog<QString>(context, std::move(parts));
    co_return co_await asking;
}

}  // namespace velto
