/*
 * Collects a new password, checks it locally and asks the service to add it to the account. save
 * runs the checks in order, sends the request and closes the dialog with true; any failure puts
 * its text in the shared error line and leaves the form open. generate is a side path that fills
 * both password fields from the generator sheet, after which the member still has to press Add.
 * busy_ and the disabled controls keep the form unchanged while a request is running.
 */
#include "account/src/ui/add_password_dialog.h"

#include "account/src/services/velto_account.h"
#include "account/src/ui/account_field.h"
#include "account/src/ui/password_generator_sheet.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

AddPasswordDialog::AddPasswordDialog(VeltoAccount& account, QWidget* parent) : QWidget(parent), account_(account) {
    const Theme& theme = Theme::of(parent);
    auto* body = new QWidget(this);
    QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.s);
    password_ = new AccountField({.label = QStringLiteral("New password"), .password = true}, body);
    again_ = new AccountField({.label = QStringLiteral("The same again"), .password = true}, body);
    generate_ = new QPushButton(QStringLiteral("Generate a strong password"), body);
    generate_->setFlat(true);
    generate_->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("auto_fix_high"), 20, theme.scheme.primary)));
    generate_->setStyleSheet(QStringLiteral("text-align: left; color: %1").arg(theme.scheme.primary.name()));
    connect(generate_, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("generate password"), [this] { return generate(); }); });
    hint_ = new AccountField({.label = QStringLiteral("Hint (optional, only you see it)")}, body);
    error_ = new QLabel(body);
    error_->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.scheme.error).applyTo(error_);
    error_->hide();
    column->addWidget(password_);
    column->addWidget(again_);
    column->addWidget(generate_, 0, Qt::AlignLeft);
    column->addWidget(hint_);
    column->addWidget(error_);
    // The frame takes the finished body as its content, and setBusy later reaches Cancel and Add
    // through the frame's actions.
    frame_ = new VeltoDialogFrame(
        {.icon = DialogIcon{.glyph = QStringLiteral("password")},
         .title = QStringLiteral("Add a Velto One password"),
         .content = body,
         .actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, false),
                     {QStringLiteral("Add"), DialogButtonKind::filled,
                      [this](QWidget*) {
                          if (!busy_) startOwnedTask(this, QStringLiteral("add password"), [this] { return save(); });
                      }}}},
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    setFocusProxy(password_->input());
}

// Asks for visibility relative to the dialog, so a set error is reported even while the dialog
// itself is not on screen.
QString AddPasswordDialog::errorText() const { return error_->isVisibleTo(this) ? error_->text() : QString(); }

QCoro::Task<> AddPasswordDialog::save() {
    const QString password = password_->text();
    // Counts code points, not the UTF-16 units of QString::size(). Four letters and one emoji
    // outside the basic plane have a size() of 6 but count as 5 here, so they are refused.
    if (password.toUcs4().size() < 6) {
        setError(QStringLiteral("At least 6 characters."));
        co_return;
    }
    // Compared exactly as typed: spaces at either end count as part of the password, while the
    // hint below is trimmed.
    if (password != again_->text()) {
        setError(QStringLiteral("The two passwords are not the same."));
        co_return;
    }
    setBusy(true);
    // Clears an error left by an earlier try, so it is not shown beside the running request.
    setError({});
    const QString hint = hint_->text().trimmed();
    const QString token = account_.deviceToken();
    try {
        // A hint that is empty or only spaces is sent as none, not as an empty string.
        auto adding = guarded(this, account_.service().addPassword(token, hint.isEmpty() ? std::nullopt : std::optional(hint), password));
        co_await adding;
    } catch (const std::exception& error) {
        // The form is opened again before the error shows, with the typed text still in place for
        // another try.
        setBusy(false);
        setError(friendlyError(error));
        co_return;
    }
    // Shown before closing, while the dialog can still serve as the bar's context.
    NotificationBar::show(this, QStringLiteral("Password added."));
    Navigator::close(this, true);
}

// Leaving the sheet without a password changes nothing. Otherwise both fields get the same text,
// so the equality check in save passes without retyping.
QCoro::Task<> AddPasswordDialog::generate() {
    auto showing = guarded(this, showPasswordGenerator(this));
    const std::optional<QString> made = co_await showing;
    if (!made) co_return;
    password_->setText(*made);
    again_->setText(*made);
}

// An empty text hides the label, so the same call both shows and clears an error.
void AddPasswordDialog::setError(const QString& text) {
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
}

// The generate button is included so that no new password can be filled in while the earlier one
// is being sent.
void AddPasswordDialog::setBusy(bool busy) {
    busy_ = busy;
    for (QWidget* part : std::initializer_list<QWidget*>{password_, again_, generate_, hint_}) part->setEnabled(!busy);
    for (QWidget* button : frame_->actions()->buttons()) button->setEnabled(!busy);
}

}  // namespace velto
