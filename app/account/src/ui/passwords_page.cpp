/*
 * Lists the account's passwords and lets the member reveal, edit, delete and add them, and set how
 * many a new device must give. The server's list and settings sit in passwords_ and settings_; the
 * texts the member has typed live only in typed_, and shown_ and showAll_ decide which of those
 * are visible. Every action is a coroutine started through run() that changes these fields and
 * then calls render(), which throws the list away and builds it again. Revealing or editing an
 * untyped password goes through guess() first, and changes to passwords end with a fresh read().
 */
#include "account/src/ui/passwords_page.h"

#include "account/src/services/velto_account.h"
#include "account/src/ui/account_icon_button.h"
#include "account/src/ui/account_password_prompt.h"
#include "account/src/ui/add_password_dialog.h"
#include "account/src/ui/passwords_rules.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString kIntro = QStringLiteral(
    "Any of these logs you in. Each is kept on the server only as a one-way code, so none can be shown or edited "
    "until you type it: tap its eye or its pencil. One you have forgotten can be deleted once you have typed enough "
    "of the others to log in on a new device. A device that has logged in to your account before needs one; a new "
    "device can be made to need more.");
// Badge size in pixels; half of it, 20, is the corner radius that makes the square label a circle.
constexpr int kBadge = 40;

QLabel* textLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    style.applyTo(label);
    return label;
}

// A typed password gets a check mark in the fixed confirmed colour; an untyped one gets a key in
// the theme's colours. The ink is chosen by the same test as the fill, so the two always belong
// together.
QWidget* badge(bool typed, QWidget* parent) {
    const ColorScheme& s = Theme::of(parent).scheme;
    const QColor fill = typed ? FixedRoles::status.confirmed : s.primaryContainer.value_or(s.primary);
    const QColor ink = typed ? FixedRoles::actions.ink : s.onPrimaryContainer.value_or(s.onPrimary);
    auto* circle = new QLabel(parent);
    circle->setFixedSize(kBadge, kBadge);
    circle->setAlignment(Qt::AlignCenter);
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(fill.name()).arg(kBadge / 2));
    circle->setPixmap(VeltoIcons::pixmap(typed ? QStringLiteral("check") : QStringLiteral("vpn_key"), 22, ink));
    return circle;
}

}  // namespace

PasswordsPage::PasswordsPage(VeltoAccount& account, std::optional<Loaded> loaded, QWidget* parent)
    : PageFrame(QStringLiteral("Velto One passwords"), parent), account_(account), security_(account) {
    setReadableWidth(true);
    // add_ has to exist before the first render(), which sets its visibility and enabled state.
    add_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Add a password"), QStringLiteral("add"), this);
    connect(add_, &QPushButton::clicked, this, [this] { run(QStringLiteral("add password"), [this] { return add(); }); });
    addAction(add_);
    // Data handed in is rendered at once and nothing is fetched. Without it, the first render()
    // finds both fields empty and shows the loading state while read() runs.
    if (loaded) {
        passwords_ = loaded->passwords;
        settings_ = loaded->settings;
        render();
        return;
    }
    render();
    run(QStringLiteral("passwords"), [this] { return read(); });
}

bool PasswordsPage::isTyped(qint64 id) const { return typedText(id).has_value(); }
// Being typed is a condition of its own: showAll_ alone cannot reveal a password whose text the
// page does not have.
bool PasswordsPage::isShowing(qint64 id) const { return isTyped(id) && (showAll_ || shown_.contains(id)); }

// Asked of the account at each call and not stored, so every request carries the token held at
// that time.
QString PasswordsPage::token() const { return account_.deviceToken(); }

// A linear search through the pairs, returning a copy. The copy stays valid when typed_ is changed
// during a later wait.
std::optional<QString> PasswordsPage::typedText(qint64 id) const {
    for (const auto& [typedId, text] : typed_) {
        if (typedId == id) return text;
    }
    return std::nullopt;
}

// Replaces the text of a known id instead of adding a second pair. typedOthers() and
// deleteUnknown() count entries, so a duplicate would make one password count as two.
void PasswordsPage::remember(qint64 id, const QString& text) {
    for (auto& entry : typed_) {
        if (entry.first == id) {
            entry.second = text;
            return;
        }
    }
    typed_.emplace_back(id, text);
}

// Drops the text and the visibility mark together. A leftover text would still count as a typed
// password when another one is to be deleted.
void PasswordsPage::forget(qint64 id) {
    std::erase_if(typed_, [id](const auto& entry) { return entry.first == id; });
    shown_.remove(id);
}

// Counts the typed passwords other than this one; a password cannot vouch for its own deletion by
// being among those that remain.
int PasswordsPage::typedOthers(qint64 id) const {
    return int(std::count_if(typed_.begin(), typed_.end(), [id](const auto& entry) { return entry.first != id; }));
}

void PasswordsPage::run(const QString& area, std::function<QCoro::Task<>()> work) {
    startOwnedTask(this, area, std::move(work));
}

// The list is rebuilt because its buttons and the dropdown take their enabled state from busy_
// only while being built. No pointer to a widget in the list may be kept across this call.
void PasswordsPage::setBusy(bool busy) {
    busy_ = busy;
    render();
}

void PasswordsPage::banner(const QString& text) { NotificationBar::show(this, text); }

// Fetches the list and then the settings, and stores them only when both have arrived. If the
// second call fails, the old pair stays together instead of mixing a new list with old settings.
QCoro::Task<> PasswordsPage::read() {
    try {
        // The call is wrapped in guarded(this, ...) because the code after the wait works on the
        // page's own fields. The other service calls and dialogs here follow the same pattern.
        auto listing = guarded(this, account_.service().passwords(token()));
        const QList<AccountPassword> passwords = co_await listing;
        auto reading = guarded(this, security_.read());
        const SecuritySettings settings = co_await reading;
        passwords_ = passwords;
        settings_ = settings;
        error_.reset();
    } catch (const std::exception& error) {
        // The error hides the list even if older data is still held; the next successful read()
        // clears it.
        error_ = friendlyError(error);
    }
    render();
}

// Picks one of three states in a fixed order: error, loading, content. The error is tested first,
// so it wins over data from an earlier read.
void PasswordsPage::render() {
    add_->setVisible(passwords_.has_value());
    add_->setEnabled(!busy_);
    if (error_) {
        showEmpty(*error_);
        return;
    }
    // Both are needed, as buildList() and the cards below it dereference them without a test of
    // their own.
    if (!passwords_ || !settings_) {
        showLoading(QStringLiteral("passwords"));
        return;
    }
    // render() can be reached from a click inside the old list, so that list is deleted later,
    // once the click has been handled. Hiding it now keeps it from appearing next to its
    // replacement.
    if (list_) {
        list_->hide();
        list_->deleteLater();
    }
    list_ = buildList(body());
    bodyLayout()->insertWidget(0, list_);
    // A child added to a parent that is already visible starts out hidden, so it is shown here
    // without waiting for the layout.
    list_->show();
    showContent();
}

QWidget* PasswordsPage::buildList(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* list = new QWidget(parent);
    QVBoxLayout* column = flushColumn(list, theme.metrics.spacing.m);
    column->addWidget(textLabel(kIntro, theme.text.bodyMedium.withColour(theme.mutedText()), list));
    column->addWidget(buildShowAll(list));
    // The count is passed down because it decides whether a password may be deleted and which
    // new-device choices exist.
    const int count = int(passwords_->size());
    for (const AccountPassword& password : *passwords_) column->addWidget(buildCard(password, count, list));
    column->addWidget(buildNewDeviceCard(count, list));
    return list;
}

// The icon and the switch are both built from showAll_, so they agree again after every render().
QWidget* PasswordsPage::buildShowAll(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(row);
    icon->setPixmap(VeltoIcons::pixmap(showAll_ ? QStringLiteral("visibility") : QStringLiteral("visibility_off"), 22,
                                       theme.mutedText()));
    line->addWidget(icon);
    line->addWidget(textLabel(QStringLiteral("Show the passwords you typed"), theme.text.bodyLarge.withColour(theme.scheme.onSurface), row), 1);
    auto* toggle = new ToggleSwitch(showAll_, row);
    toggle->setAccessibleName(QStringLiteral("Show the passwords you typed"));
    connect(toggle, &ToggleSwitch::toggled, this, [this](bool on) {
        showAll_ = on;
        // Switching off also clears the passwords shown one by one, so all of them are hidden.
        // Switching on leaves shown_ as it is, since showAll_ already covers every typed password.
        if (!on) shown_.clear();
        // Queued because render() replaces the row that holds this switch; it runs from the event
        // loop, after the switch has finished with its own signal.
        QMetaObject::invokeMethod(this, &PasswordsPage::render, Qt::QueuedConnection);
    });
    line->addWidget(toggle);
    return row;
}

// Builds a card from the state of the moment. The handlers capture the password and the count by
// value, because read() may replace passwords_ and render() may drop this card while their work is
// still running.
QWidget* PasswordsPage::buildCard(const AccountPassword& password, int count, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const QColor muted = theme.mutedText();
    const bool typed = isTyped(password.id);
    const bool showing = isShowing(password.id);
    auto* inside = new QWidget(parent);
    QHBoxLayout* row = flushRow(inside, theme.metrics.spacing.m);
    row->addWidget(badge(typed, inside), 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(theme.metrics.spacing.xxs);
    // The placeholder has a fixed length, so it does not give away how long the hidden password
    // is.
    auto* secret = new QLabel(showing ? typedText(password.id).value_or(QString()) : QStringLiteral("******"), inside);
    secret->setObjectName(QStringLiteral("passwordText"));
    if (showing) {
        theme.text.bodyLarge.withWeight(700).withColour(s.onSurface).applyTo(secret);
        QFont mono = secret->font();
        mono.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        secret->setFont(mono);
        // Only a shown password can be selected; the placeholder would be worthless to copy.
        secret->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    } else {
        theme.text.bodyLarge.withWeight(700).withLetterSpacing(3).withColour(s.onSurface).applyTo(secret);
    }
    texts->addWidget(secret);
    texts->addWidget(textLabel(password.hint ? QStringLiteral("Hint: ") + *password.hint : QStringLiteral("No hint"),
                               theme.text.bodyMedium.withColour(s.onSurface), inside));
    // Taken once, so both dates on the card are worded against the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    // Adds one line made of the word, the date and, where known, the address, such as "Added", a
    // date, a dot and the IP.
    auto dated = [&](const QString& word, const QDateTime& at, const std::optional<QString>& ip) {
        QString text = word + passwords_rules::when(at, now);
        if (ip) text += QStringLiteral(" · ") + *ip;
        texts->addWidget(textLabel(text, theme.text.bodySmall.withColour(muted), inside));
    };
    dated(QStringLiteral("Added "), password.createdAt, password.createdIp);
    if (password.updatedAt) dated(QStringLiteral("Changed "), *password.updatedAt, password.updatedIp);
    row->addLayout(texts, 1);

    auto* eyeButton = accountIconButton(showing ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                                        showing ? QStringLiteral("Hide it")
                                        : typed ? QStringLiteral("Show it")
                                                : QStringLiteral("Type it to show it"),
                                        inside);
    connect(eyeButton, &QToolButton::clicked, this, [this, password] { run(QStringLiteral("password eye"), [this, password] { return eye(password); }); });
    auto* pencil = accountIconButton(QStringLiteral("edit"), typed ? QStringLiteral("Edit") : QStringLiteral("Type it to edit it"), inside);
    connect(pencil, &QToolButton::clicked, this, [this, password, count] {
        // The last password cannot be deleted, so edit() may offer deletion only when count is
        // above 1.
        run(QStringLiteral("password edit"), [this, password, count] { return edit(password, count > 1); });
    });
    std::vector<QToolButton*> buttons{eyeButton, pencil};
    // The bin is for a password the member cannot type. A typed one is deleted from its edit
    // dialog instead, and an only password gets no bin at all.
    if (!typed && count > 1) {
        auto* bin = accountIconButton(QStringLiteral("delete"), QStringLiteral("Delete it without typing it"), inside);
        connect(bin, &QToolButton::clicked, this, [this, password, count] {
            run(QStringLiteral("password delete"), [this, password, count] { return deleteUnknown(password, count); });
        });
        buttons.push_back(bin);
    }
    for (QToolButton* button : buttons) {
        // While a change is being sent, no button on any card can start a second one.
        button->setEnabled(!busy_);
        row->addWidget(button, 0, Qt::AlignTop);
    }
    return new VeltoCard(inside, theme.metrics.padding.card, {0, 0, 0, 0}, parent);
}

QWidget* PasswordsPage::buildNewDeviceCard(int count, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* inside = new QWidget(parent);
    QVBoxLayout* column = flushColumn(inside, theme.metrics.spacing.s);
    column->addWidget(textLabel(QStringLiteral("A new device must give"), theme.text.titleMedium.withWeight(700).withColour(s.onSurface), inside));
    std::vector<DropdownEntry> entries;
    for (const passwords_rules::Choice& choice : passwords_rules::newDeviceChoices(count)) entries.push_back({choice.label, choice.value});
    const bool available = settings_->rulesAvailable;
    // Left empty while busy or when the server lacks the rules, so that no choice can lead to
    // setNeeded().
    std::function<void(const QVariant&)> changed;
    if (!busy_ && available) {
        changed = [this](const QVariant& value) {
            const int n = value.toInt();
            // Choosing the value already in force does nothing, which spares the member the
            // password prompt.
            if (n == settings_->newDevicePasswords) return;
            run(QStringLiteral("new device passwords"), [this, n] { return setNeeded(n); });
        };
    }
    auto* dropdown = new VeltoDropdown(passwords_rules::shownChoice(settings_->newDevicePasswords, count), entries, changed, std::nullopt, inside);
    dropdown->box()->setAccessibleName(QStringLiteral("A new device must give"));
    column->addWidget(dropdown);
    column->addWidget(textLabel(
        available ? QStringLiteral("Log in on a new phone or computer then asks for \"Password 2 of N\" and so on. Add more "
                                   "passwords to choose more.")
                  : QStringLiteral("Not available on the server yet."),
        theme.text.bodySmall.withColour(theme.mutedText()), inside));
    return new VeltoCard(inside, theme.metrics.padding.card, {0, 0, 0, 0}, parent);
}

// Asks for a password and has the server say which one it is, if any. The result is true only for
// the password asked about, yet any match is remembered. Asked for id 3 and given the text of id
// 5, it stores the text under 5, redraws so that 5 gets its check mark, tells the member, and
// returns false.
QCoro::Task<bool> PasswordsPage::guess(AccountPassword password) {
    auto asking = guarded(this, askText(this, QStringLiteral("Type this password"),
                                        {.label = QStringLiteral("Password"),
                                         .explain = password.hint ? QStringLiteral("Hint: ") + *password.hint
                                                                  : QStringLiteral("It has no hint. Any of your passwords typed right gets its check mark."),
                                         .okLabel = QStringLiteral("Check"),
                                         .kind = VeltoTextKind::password}));
    const std::optional<QString> answer = co_await asking;
    // A cancelled or empty answer ends here without a request or a banner.
    if (!answer || answer->isEmpty()) co_return false;
    std::optional<AccountPassword> match;
    try {
        auto checking = guarded(this, account_.service().checkPassword(token(), *answer));
        match = co_await checking;
    } catch (const std::exception& error) {
        banner(friendlyError(error));
        co_return false;
    }
    if (!match) {
        banner(QStringLiteral("That is not one of your passwords."));
        co_return false;
    }
    // Filed under the id the server matched, not the id asked about; otherwise the wrong card
    // would show this text.
    remember(match->id, *answer);
    render();
    if (match->id == password.id) co_return true;
    banner(match->hint ? QStringLiteral("That is right, but it is your password \"%1\": it has its check mark now.").arg(*match->hint)
                       : QStringLiteral("That is right, but it is your other password (no hint): it has its check mark now."));
    co_return false;
}

// The password is a by-value parameter, so it lives in the coroutine's frame. A reference into
// passwords_ or a card would not survive the waits, because guess() redraws the list.
QCoro::Task<> PasswordsPage::eye(AccountPassword password) {
    if (!isTyped(password.id)) {
        auto guessing = guess(password);
        // Without the right text there is nothing to show or hide. guess() has already told the
        // member if another password was matched.
        if (!co_await std::move(guessing)) co_return;
    }
    if (isShowing(password.id)) {
        shown_.remove(password.id);
        if (showAll_) {
            // Only this one hides: the others stay shown one by one.
            showAll_ = false;
            // Turns "show all" into single marks so that one password can be hidden. With 1, 2 and
            // 3 typed and all shown, hiding 2 leaves showAll_ off and shown_ holding 1 and 3.
            for (const auto& [id, text] : typed_) {
                if (id != password.id) shown_.insert(id);
            }
        }
    } else {
        shown_.insert(password.id);
    }
    render();
}

// Changes the hint or deletes the password, both from one dialog. The server wants the password's
// own text as proof for either, so an untyped password has to be typed first.
QCoro::Task<> PasswordsPage::edit(AccountPassword password, bool canDelete) {
    if (!isTyped(password.id)) {
        auto guessing = guess(password);
        if (!co_await std::move(guessing)) co_return;
    }
    // Tells a deletion apart from a cancelled dialog, since both come back without a hint. It is
    // shared because the button inside the dialog sets it and this coroutine reads it after the
    // dialog has closed.
    auto deletion = std::make_shared<bool>(false);
    auto below = [this, canDelete, deletion](QWidget* parent) -> QWidget* {
        const Theme& theme = Theme::of(parent);
        if (!canDelete) {
            return textLabel(QStringLiteral("Your only password cannot be deleted."),
                             theme.text.bodySmall.withColour(theme.mutedText()), parent);
        }
        auto* button = new QPushButton(QStringLiteral("Delete this password"), parent);
        button->setFlat(true);
        button->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("delete"), 20, theme.scheme.error)));
        button->setStyleSheet(QStringLiteral("text-align: left; color: %1").arg(theme.scheme.error.name()));
        connect(button, &QPushButton::clicked, button, [this, button, deletion] {
            // The task belongs to the button, so it goes with the dialog if that is closed while
            // the question is still open.
            startOwnedTask(button, QStringLiteral("delete password"), [this, button, deletion]() -> QCoro::Task<> {
                auto confirming = guarded(this, veltoConfirm(button, QStringLiteral("Delete this password?"),
                                                             {.words = QStringLiteral("It stops logging you in, on every device."),
                                                              .confirmLabel = QStringLiteral("Delete"),
                                                              .destructive = true}));
                const bool yes = co_await confirming;
                // Answering no leaves the edit dialog open with the hint as typed.
                if (!yes) co_return;
                *deletion = true;
                // The flag is set before closing, because closing resumes the coroutine that waits
                // for the dialog and reads it.
                Navigator::close(button);
            });
        });
        return button;
    };
    auto asking = guarded(this, askText(this, QStringLiteral("Edit this password"),
                                        {.label = QStringLiteral("Hint (only you see it)"),
                                         .initial = password.hint.value_or(QString()),
                                         .okLabel = QStringLiteral("Save"),
                                         .kind = VeltoTextKind::plain,
                                         .maxLength = 255,
                                         .allowEmpty = true,
                                         .below = below}));
    const std::optional<QString> hint = co_await asking;
    // No hint and no deletion means the dialog was cancelled. Past this line hint has a value
    // whenever deletion is false, which makes the *hint below valid.
    if (!hint && !*deletion) co_return;
    const QString proof = typedText(password.id).value_or(QString());
    setBusy(true);
    try {
        if (*deletion) {
            auto removing = guarded(this, account_.service().removePassword(token(), password.id, {}, proof));
            co_await removing;
            // Done only after the server has agreed; on failure the typed text stays and the
            // member can try again.
            forget(password.id);
            banner(QStringLiteral("Password deleted."));
        } else {
            auto saving = guarded(this, account_.service().setPasswordHint(token(), password.id, *hint, proof));
            co_await saving;
            banner(QStringLiteral("Hint saved."));
        }
    } catch (const std::exception& error) {
        banner(friendlyError(error));
    }
    // Reached after success and failure alike, since the catch swallows the error. The list is
    // then read again in both cases, so it shows what the server holds.
    setBusy(false);
    auto reading = read();
    co_await std::move(reading);
}

// Deletes a password the member has forgotten, provided that enough others are typed to log in on
// a new device afterwards. With too few, it asks for one more and looks again.
QCoro::Task<> PasswordsPage::deleteUnknown(AccountPassword password, int count) {
    if (!settings_) co_return;
    const int need = passwords_rules::neededToDelete(settings_->newDevicePasswords, count);
    QStringList known;
    // Collects the texts of the other typed passwords, which are sent as proof in place of the
    // forgotten one.
    for (const auto& [id, text] : typed_) {
        if (id != password.id) known.append(text);
    }
    const QString what = passwords_rules::what(password.hint);
    const QString others = passwords_rules::others(need);
    if (known.size() < need) {
        auto asking = guarded(this, veltoConfirm(
            this, QStringLiteral("Type ") + others + QStringLiteral(" first"),
            {.words = QStringLiteral("You can delete %1 without knowing it, as long as you can still log in on a new device "
                                     "afterwards. A new device will need %2 once it is gone, so type %3 here first (you "
                                     "have typed %4). If you type this one, it can be deleted straight away.")
                          .arg(what, need == 1 ? QStringLiteral("one password") : QStringLiteral("%1 passwords").arg(need),
                               others, QString::number(known.size())),
             .confirmLabel = QStringLiteral("Type a password")}));
        if (!co_await asking) co_return;
        // The result is ignored on purpose: a right answer for any password may help, and the
        // tests below look at what typed_ now holds.
        auto guessing = guess(password);
        co_await std::move(guessing);
        // The member knew it after all, so it goes the normal way through edit(), with its own
        // text as proof.
        if (isTyped(password.id)) {
            auto editing = edit(password, true);
            co_await std::move(editing);
        } else if (typedOthers(password.id) >= need) {
            auto again = deleteUnknown(password, count);
            co_await std::move(again);
        }
        co_return;
    }
    auto confirming = guarded(this, veltoConfirm(
        this, QStringLiteral("Delete ") + what + QStringLiteral("?"),
        {.words = QStringLiteral("It stops logging you in, on every device. You do not know it, but the %1 you typed here are "
                                 "enough to log in on a new device.")
                      .arg(known.size() == 1 ? QStringLiteral("password") : QStringLiteral("passwords")),
         .confirmLabel = QStringLiteral("Delete"),
         .destructive = true}));
    if (!co_await confirming) co_return;
    setBusy(true);
    try {
        // The reverse of the call in edit(): the other passwords are given and this one's own text
        // is left out.
        auto removing = guarded(this, account_.service().removePassword(token(), password.id, known, std::nullopt));
        co_await removing;
        shown_.remove(password.id);
        banner(QStringLiteral("Password deleted."));
    } catch (const std::exception& error) {
        banner(friendlyError(error));
    }
    setBusy(false);
    auto reading = read();
    co_await std::move(reading);
}

// Changes how many passwords a new device must give, after the account password has been asked
// for. The dropdown already shows the new choice by now, so each way out has to render again.
QCoro::Task<> PasswordsPage::setNeeded(int count) {
    auto asking = guarded(this, askAccountPassword(
        this, account_,
        {.confirmLabel = QStringLiteral("Change"),
         .title = QStringLiteral("Passwords for a new device"),
         .words = QStringLiteral("Type your Velto One password to change what a new device must give to log in.")}));
    const std::optional<QString> password = co_await asking;
    if (!password) {
        render();  // the choice goes back to the setting in force
        co_return;
    }
    setBusy(true);
    try {
        auto changing = guarded(this, security_.setNewDevicePasswords(count, *password));
        const SecuritySettings changed = co_await changing;
        // Takes the settings the server returned instead of only writing the count into the old
        // ones. On failure settings_ is untouched, and the render in setBusy(false) puts the
        // dropdown back.
        settings_ = changed;
        banner(count == 1 ? QStringLiteral("A new device needs one password.")
                          : QStringLiteral("A new device needs %1 of your passwords.").arg(count));
    } catch (const std::exception& error) {
        banner(friendlyError(error));
    }
    setBusy(false);
}

// AddPasswordDialog does the adding itself and reports only whether it did. A dismissed dialog
// gives no value and a false one means nothing was added, so in both cases the list is not read
// again.
QCoro::Task<> PasswordsPage::add() {
    auto adding = guarded(this, veltoDialog<bool>(this, {.builder = [this](QWidget* parent) -> QWidget* {
                                                        return new AddPasswordDialog(account_, parent);
                                                    }}));
    const std::optional<bool> added = co_await adding;
    if (!added || !*added) co_return;
    auto reading = read();
    co_await std::move(reading);
}

}  // namespace velto
