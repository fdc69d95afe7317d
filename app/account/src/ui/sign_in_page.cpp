/*
 * Runs the log-in form in two modes: a real log-in, which may ask for several passwords in turn,
 * and a practice that only checks what was typed. signIn gathers the fields and calls the account;
 * refused turns a failure into a lockout, a request for one more password or a message. The
 * members hold that state and refresh redraws the form from them, so a change shows once refresh
 * has run. The log-in and the social sign-ins share one busy state: while one runs, the fields and
 * the other ways in are disabled.
 */
#include "account/src/ui/sign_in_page.h"

#include "account/src/services/login_practice.h"
#include "account/src/services/social_provider.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/account_pages.h"
#include "account/src/ui/busy_label.h"
#include "account/src/ui/lockout_countdown.h"
#include "account/src/ui/recover_page.h"
#include "account/src/ui/sign_in_practice.h"
#include "account/src/ui/sign_in_taking_over.h"
#include "account/src/ui/social_button.h"
#include "api_client/src/api_client.h"
#include "api_client/src/api_exception.h"
#include "platform/src/json.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/neon_icon.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantMap>

namespace velto {

namespace {

QLabel* smallText(const QString& text, QColor colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    Theme::of(parent).text.bodySmall.withColour(colour).applyTo(label);
    return label;
}

QColor muted(const Theme& theme) { return theme.mutedText(); }

// A right-aligned text button of the kit, with an optional icon before its label.
VeltoDialogButton* textButton(const QString& label, const QString& icon, QWidget* parent) {
    auto* button = new VeltoDialogButton({.label = label, .kind = DialogButtonKind::text}, parent);
    if (!icon.isEmpty()) {
        button->setIcon(QIcon(VeltoIcons::pixmap(icon, 18, Theme::of(parent).scheme.primary)));
        button->setIconSize(QSize(18, 18));
    }
    return button;
}

// The service's web address for the practice note: its host without the scheme.
QString serviceHost(const VeltoAccount& account) {
    const QUrl base(account.api().baseUrl());
    QString host = base.host();
    // QUrl gives -1 when the address names no port, so the port is added only when it is written
    // out: a host "box" with port 8080 gives "box:8080", without one just "box".
    if (base.port() > 0) host += ":" + QString::number(base.port());
    return host;
}

}  // namespace

// The three text controllers and the practice outcome exist before the body runs, because
// buildForm hands them to the fields and takes the outcome's card. The outcome is made in both
// modes, as refresh always calls it. The closing refresh must stay after buildForm: it uses the
// labels, the lockout slot and the buttons made there.
SignInPage::SignInPage(VeltoAccount& account, bool practice, QWidget* parent)
    : PageFrame(practice ? QStringLiteral("Practice logging in") : QStringLiteral("Log in"), parent),
      account_(account), practice_(practice), number_(new TextController({}, this)),
      handle_(new TextController({}, this)), password_(new TextController({}, this)),
      practiceOutcome_(new SignInPractice(this)) {
    const Theme& theme = Theme::of(parent);
    setReadableWidth(true);
    const QMargins padding(theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l,
                           theme.metrics.spacing.l);
    const QMargins margin(0, theme.metrics.spacing.s, 0, theme.metrics.spacing.s);
    bodyLayout()->addWidget(new VeltoCard(buildForm(body()), padding, margin, body()));
    if (practice_) bodyLayout()->addWidget(new VeltoCard(buildPracticeNote(body()), padding, margin, body()));
    bodyLayout()->addStretch();

    // Editing the login starts the extra-password steps again.
    connect(number_, &TextController::changed, this, &SignInPage::loginChanged);
    connect(handle_, &TextController::changed, this, &SignInPage::loginChanged);
    // The outcome's changed signal leads to refresh, which calls the outcome's own refresh. That
    // one must not emit changed, or the two would call each other without end.
    connect(practiceOutcome_, &SignInPractice::changed, this, &SignInPage::refresh);
    connect(practiceOutcome_, &SignInPractice::triedAgain, this, &SignInPage::tryAgain);
    refresh();
}

SignInPage::~SignInPage() = default;

int SignInPage::secondsLeft() const { return practiceOutcome_->secondsLeft(); }

QWidget* SignInPage::buildForm(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* form = new QWidget(parent);
    QVBoxLayout* column = flushColumn(form, theme.metrics.spacing.m);

    addHeading(column, form, theme);

    numberField_ = new TextField(number_, {.label = QStringLiteral("Login number")}, form);
    handleField_ = new TextField(handle_, {.label = QStringLiteral("Login handle")}, form);
    numberField_->input()->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    handleField_->input()->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    column->addWidget(numberField_);
    column->addWidget(handleField_);
    // The password field comes from a callback, because showing or hiding the password replaces
    // the widget. The typed text is kept in password_, which is handed to each new field.
    eye_ = new PasswordEye([this](QWidget* parent, bool masked, QToolButton* eye) {
        return buildPasswordField(parent, masked, eye);
    }, form);
    column->addWidget(eye_);
    // Keep this after the eye. While passwordNote_ is null, buildPasswordField skips its refresh,
    // which would otherwise reach labels and buttons that are made further down.
    passwordNote_ = smallText({}, muted(theme), form);
    // Room for two lines of text: with a line spacing of 16 the limit is 34 pixels.
    passwordNote_->setMaximumHeight(2 * passwordNote_->fontMetrics().lineSpacing() + 2);
    column->addWidget(passwordNote_);
    connect(numberField_->input(), &QLineEdit::returnPressed, this, [this] { handleField_->input()->setFocus(); });
    // The pointer is read when Return is pressed, not when connecting, because the field may have
    // been replaced by then.
    connect(handleField_->input(), &QLineEdit::returnPressed, this, [this] {
        if (passwordField_) passwordField_->input()->setFocus();
    });

    lockoutSlot_ = new LockoutSlot(form);
    column->addWidget(lockoutSlot_);
    detailLabel_ = smallText({}, theme.scheme.error, form);
    detailLabel_->setObjectName("signInDetail");
    column->addWidget(detailLabel_);
    column->addWidget(practiceOutcome_->buildCard(form));

    main_ = new VeltoButton(VeltoButton::Kind::filled, mainLabel(), {}, form);
    busyDot_ = addBusyDot(main_);
    column->addWidget(main_);
    mainTask_ = new PageTask(this, QStringLiteral("log in"), [this] { return signIn(); });
    // Being in signIns_ is what makes busy() count this task.
    signIns_.push_back(mainTask_);
    // Kept apart from whileIdle_ because the main button also has to wait for a lockout to end,
    // while the other ways in do not.
    mainBinding_ = bindBusy(main_, mainTask_);
    // Redraws at the start and at the end of a run, which disables the fields and enables them
    // again.
    connect(mainTask_, &PageTask::runningChanged, this, &SignInPage::refresh);

    if (practice_) {
        practiceOutcome_->buildButtons(column, form);
    } else {
        buildLogInWays(column, form);
    }
    return form;
}

// The form's icon and title, with what the three fields are for.
void SignInPage::addHeading(QVBoxLayout* column, QWidget* form, const Theme& theme) {
    auto* header = new QHBoxLayout;
    header->setSpacing(theme.metrics.spacing.s);
    header->addWidget(new NeonIcon(practice_ ? "school" : "login", 24, form), 0, Qt::AlignVCenter);
    auto* title = new QLabel(practice_ ? QStringLiteral("Practice: you stay logged in")
                                       : QStringLiteral("Log in to your Velto One account"),
                             form);
    title->setWordWrap(true);
    theme.text.titleMedium.withWeight(700).withColour(theme.scheme.onSurface).applyTo(title);
    header->addWidget(title, 1);
    column->addLayout(header);
    column->addWidget(smallText(practice_ ? QStringLiteral("Check you could log in from someone else's phone or a "
                                                           "computer if you lost yours: type them as you would "
                                                           "there. Nothing here changes.")
                                          : QStringLiteral("All three are needed."),
                                muted(theme), form));
}

// Called for the first field and again for each replacement. A new widget knows nothing of the
// form's state, so refresh gives it back its label, such as "Password 2 of 3", and disables it if
// a log-in is running.
QWidget* SignInPage::buildPasswordField(QWidget* parent, bool masked, QWidget* eye) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    passwordField_ = new TextField(password_, {.label = QStringLiteral("Password"), .obscure = masked}, row);
    passwordField_->input()->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // Return starts the task without going through the main button, so the button's two conditions
    // are tested here as well: nothing running and no lockout.
    connect(passwordField_->input(), &QLineEdit::returnPressed, this, [this] {
        if (!busy() && !lockedUntil_) mainTask_->start();
    });
    line->addWidget(passwordField_, 1);
    line->addWidget(eye, 0, Qt::AlignBottom);
    if (passwordNote_) refresh();  // a flip of the eye makes the field again
    return row;
}

void SignInPage::buildLogInWays(QVBoxLayout* column, QWidget* parent) {
    for (const SocialProvider& provider : SocialProvider::available()) {
        // The provider is captured by value, since the task runs long after this loop has ended.
        auto* task = new PageTask(this, QStringLiteral("social sign-in"), [this, provider] { return social(provider); });
        signIns_.push_back(task);
        auto* button = new SocialButton(provider, "Continue with " + provider.name, [task] { task->start(); }, parent);
        connect(task, &PageTask::runningChanged, this, &SignInPage::refresh);
        whileIdle_.push_back(new BusyBinding(button, task));
        column->addWidget(button);
    }
    auto* forgotButton = textButton(QStringLiteral("Forgot your password?"), {}, parent);
    // The forgotten-password tasks stay out of signIns_: running one does not make busy() true,
    // but their buttons still wait while a log-in runs.
    whileIdle_.push_back(bindBusy(forgotButton, new PageTask(this, QStringLiteral("recover"), [this] { return forgot(); })));
    column->addWidget(forgotButton, 0, Qt::AlignRight);
    // The hook is looked at while the form is built, so setting it later adds no button to a page
    // that is already open.
    if (hooks.askFriends) {
        auto* friends = textButton(QStringLiteral("Forgot your password? Ask my trusted friends"), "group", parent);
        whileIdle_.push_back(bindBusy(
            friends, new PageTask(this, QStringLiteral("ask trusted friends"), [this] { return askTrustedFriends(); })));
        column->addWidget(friends, 0, Qt::AlignRight);
    }
}

QWidget* SignInPage::buildPracticeNote(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* note = new QWidget(parent);
    QHBoxLayout* row = flushRow(note, theme.metrics.spacing.s);
    row->addWidget(new VeltoIcon("info_outline", 22, muted(theme), note), 0, Qt::AlignTop);
    row->addWidget(smallText("Write your login number, login handle and password somewhere safe. With them you can "
                             "log in on any phone with a Velto Rorid app, or on any computer at " +
                                 serviceHost(account_) + "/app/one.",
                             muted(theme), note),
                   1);
    return note;
}

bool SignInPage::busy() const {
    for (const PageTask* task : signIns_) {
        if (task->isRunning()) return true;
    }
    return false;
}

QString SignInPage::mainLabel() const {
    if (practice_) return QStringLiteral("Check it");
    // passwords_ holds those already accepted, and the one being typed counts as one more. With 3
    // needed and 1 accepted, 2 < 3 gives "Next"; with 2 accepted, 3 < 3 fails and the button says
    // "Log in".
    return passwords_.size() + 1 < passwordsNeeded_ ? QStringLiteral("Next") : QStringLiteral("Log in");
}

// Draws the whole form from the members and can be called at any time once buildForm is done.
// Callers change the members first and call this last.
void SignInPage::refresh() {
    const bool working = busy();
    // passwordField_ is a QPointer and turns null when its widget is destroyed, hence the test
    // before each use.
    for (TextField* field : {numberField_, handleField_, passwordField_.data()}) {
        if (field) field->setEnabled(!working);
    }
    if (passwordField_) {
        FieldDecoration decoration = passwordField_->decoration();
        // With 3 needed and 1 accepted this reads "Password 2 of 3"; while a single password is
        // enough it carries no count.
        decoration.label = passwordsNeeded_ < 2 ? QStringLiteral("Password")
                                                : QString("Password %1 of %2").arg(passwords_.size() + 1).arg(passwordsNeeded_);
        passwordField_->setDecoration(decoration);
    }
    passwordNote_->setText(passwordsNeeded_ < 2
                               ? QStringLiteral("Your backup password works here too.")
                               : QStringLiteral("This device is new to your account: another of your Velto One passwords."));
    // The callback clears the lock before it redraws. In the other order the main button would
    // stay disabled, because its binding is set from lockedUntil_ below.
    lockoutSlot_->showUntil(lockedUntil_, [this] {
        lockedUntil_.reset();
        refresh();
    });
    detailLabel_->setText(detail_.value_or(QString()));
    detailLabel_->setVisible(detail_.has_value());
    practiceOutcome_->refresh();

    // While the practice outcome is closing the page, its Continue button is shown in place of
    // this one.
    main_->setVisible(!practiceOutcome_->closing());
    showBusy(main_, busyDot_, mainLabel(), working);
    mainBinding_->setAllowed(!lockedUntil_ && !working);
    for (BusyBinding* binding : whileIdle_) binding->setAllowed(!working);
}

// Passwords accepted so far belong to the login they were given with, so another number or handle
// drops them and the count goes back to 1. A signal that leaves both texts as they were must not
// do that, hence the comparison with lastLogin_.
void SignInPage::loginChanged() {
    const QString login = number_->text() + "|" + handle_->text();
    if (login == lastLogin_) return;
    lastLogin_ = login;
    // With nothing gathered and no extra password asked for, the form already shows the right
    // state and needs no redraw.
    if (passwords_.isEmpty() && passwordsNeeded_ <= 1) return;
    passwords_.clear();
    passwordsNeeded_ = 1;
    refresh();
}

// An empty detail hides the label. As this also refreshes, it shows other members changed just
// before, which is why refused sets the password count and the lock first.
void SignInPage::setDetail(std::optional<QString> detail) {
    detail_ = std::move(detail);
    refresh();
}

QCoro::Task<> SignInPage::signIn() {
    const QString number = number_->text().trimmed();
    const QString handle = handle_->text().trimmed();
    // A log-in may leave the number to the service; a practice checks all three.
    if (handle.isEmpty() || (practice_ && number.isEmpty())) {
        setDetail(signInTexts::bothGoHere);
        co_return;
    }
    setDetail(std::nullopt);
    // A practice leaves before the password is appended below, so passwords_ stays empty in that
    // mode and the field never asks for a second one.
    if (practice_) {
        auto practising = practise(number, handle);
        co_await practising;
        co_return;
    }
    // The typed password joins the accepted ones before the service has judged it. If the attempt
    // fails, refused takes it off again or trims the list to what was accepted. It is not trimmed
    // of spaces, unlike the number and the handle.
    passwords_.append(password_->text());
    const QStringList given = passwords_;
    VeltoAccount& account = account_;
    // The attempt holds copies and the account, not the page or its members, so each call sends
    // the same login whatever happens to the form meanwhile. The append above guarantees a first
    // password; with A and B gathered, A goes as the password and B in the list of extra ones.
    SignInAttempt attempt = [&account, handle, number, given](bool takeOver) {
        return account.signIn(handle, number, given.first(), given.mid(1), takeOver);
    };
    try {
        auto signingIn = guarded(this, signInTakingOver(this, attempt));
        co_await signingIn;
    } catch (const ApiException& error) {
        refused(error);
        co_return;
    }
    NotificationBar::show(this, signInTexts::loggedIn);
    Navigator::close(this, true);
}

// Sorts a failed log-in, and the order matters: first failures that say nothing about the
// password, then the lockout and the report of a wrong try, then a request for more passwords, and
// last a refusal that starts again from the first password.
void SignInPage::refused(const ApiException& error) {
    if (error.status == 0 || error.status >= 500) {
        // The service never judged this password: a new press sends the earlier ones again.
        if (!passwords_.isEmpty()) passwords_.removeLast();
        setDetail(error.message);
        return;
    }
    // Assigned on every judged refusal, so an answer without a lockout also clears an earlier one.
    lockedUntil_ = lockedOutUntil(error);
    const std::optional<qint64> needed = json::integer(error.data, "passwordsNeeded");
    // Status 401 alone is not enough: only these two messages count as a wrong password for the
    // report below.
    const bool wrongPassword = error.status == 401 && (error.serverMessage == QLatin1String("wrong login or password") ||
                                                       error.serverMessage == QLatin1String("wrong password"));
    if (wrongPassword || lockedUntil_) {
        VeltoAccount::logInFailed(lockedUntil_ ? QStringLiteral("Too many wrong tries at Log in")
                                               : QStringLiteral("Wrong password at Log in"));
    }
    // The service's detail is used only when it is a string; with anything else the error's own
    // message is shown instead.
    const std::optional<QString> serviceDetail =
        json::member(error.data, "detail") && json::member(error.data, "detail")->is_string()
            ? std::optional<QString>(json::text(error.data, "detail"))
            : std::nullopt;
    if (needed && *needed > 1) {
        // The service says how many passwords it accepted, and the rest are dropped from the end.
        // If A and B were sent and 1 of 3 was accepted, A stays and the form asks for "Password 2
        // of 3". A missing count is taken as 1 and a negative one as 0.
        const qint64 accepted = std::max<qint64>(0, json::integer(error.data, "passwordsGiven").value_or(1));
        while (passwords_.size() > accepted) passwords_.removeLast();
        passwordsNeeded_ = int(*needed);
        // Emptied because another password is wanted next. The refusals further down leave the
        // typed text in place.
        password_->clear();
        setDetail(serviceDetail.value_or(error.message));
        return;
    }
    passwords_.clear();
    passwordsNeeded_ = 1;
    if (lockedUntil_) {
        // The lockout slot is given the end of the lock by the refresh in here, so no second
        // message is shown beside it.
        setDetail(std::nullopt);
    } else if (error.status == 422 && serviceDetail) {
        setDetail(serviceDetail);
    } else {
        setDetail(error.message);
    }
}

namespace {

// A practice that works counts even when the member left the page meanwhile.
QCoro::Task<std::optional<QString>> practiseAndCount(VeltoAccount& account, QString handle, QString number, QString password) {
    // Works on the account and its own copies of the texts and never touches the page, so the pass
    // is recorded without it. An empty reason means the check succeeded.
    auto checking = account.practiceLogin(handle, number, password);
    const std::optional<QString> reason = co_await checking;
    if (!reason) LoginPractice::passed().setValue(true);
    co_return reason;
}

}  // namespace

QCoro::Task<> SignInPage::practise(QString number, QString handle) {
    std::optional<QString> reason;
    try {
        // The handle comes before the number here, the reverse of this method's own parameters.
        // Both are strings, so a swap would compile unnoticed.
        auto checking = guarded(this, practiseAndCount(account_, handle, number, password_->text()));
        reason = co_await checking;
    } catch (const ApiException& error) {
        setDetail(error.message);
        co_return;
    }
    // No reason means it worked and "wrong_password" has its own outcome; any other reason counts
    // as a login of another account. A request that failed has returned above and shows only its
    // message.
    practiceOutcome_->show(!reason                                   ? Practised::works
                           : *reason == QLatin1String("wrong_password") ? Practised::wrongPassword
                                                                     : Practised::otherAccount);
}

// The practice's outcome is already cleared; the typed login goes too.
void SignInPage::tryAgain() {
    // Reset directly instead of through setDetail, so that the redraw comes once, after the fields
    // are empty.
    detail_.reset();
    number_->clear();
    handle_->clear();
    password_->clear();
    refresh();
}

QCoro::Task<> SignInPage::forgot() {
    VeltoAccount& account = account_;
    const QString number = number_->text().trimmed();
    const QString handle = handle_->text().trimmed();
    // The number and handle are copied into the route, which builds its page from them when the
    // navigator asks for it.
    auto route = PageRoute::of([&account, number, handle] {
        return RouteRegistry::wrap([&](QWidget* parent) { return new RecoverPage(account, number, handle, parent); });
    });
    auto recovering = guarded(this, Navigator::of(this)->push(std::move(route)));
    const std::optional<QVariant> closed = co_await recovering;
    // True from the recovery page becomes this page's own result. Any other ending leaves the form
    // open as it was.
    if (closed && closed->toBool()) Navigator::close(this, true);
}

QCoro::Task<> SignInPage::askTrustedFriends() {
    // Calling an empty std::function throws, so the hook is tested again when the task runs.
    if (!hooks.askFriends) co_return;
    auto asking = guarded(this, hooks.askFriends(this, number_->text().trimmed(), handle_->text().trimmed()));
    const bool signedIn = co_await asking;
    if (signedIn) Navigator::close(this, true);
}

// Gets a token from the provider first and then logs in with it. The provider is taken by value
// because the coroutine still uses it after it has been suspended.
QCoro::Task<> SignInPage::social(SocialProvider provider) {
    setDetail(std::nullopt);
    std::optional<QString> token;
    try {
        auto getting = guarded(this, provider.getToken());
        token = co_await getting;
    } catch (const std::exception& error) {
        setDetail(QString::fromUtf8(error.what()));
        co_return;
    }
    // No token and no error ends the attempt quietly: the form stays without a message.
    if (!token) co_return;
    VeltoAccount& account = account_;
    const QString id = provider.id;
    const QString given = *token;
    SignInAttempt attempt = [&account, id, given](bool takeOver) { return account.socialSignIn(id, given, takeOver); };
    try {
        auto signingIn = guarded(this, signInTakingOver(this, attempt));
        co_await signingIn;
    } catch (const ApiException& error) {
        socialRefused(provider, error, given);
        co_return;
    }
    NotificationBar::show(this, "Logged in with " + provider.name);
    Navigator::close(this, true);
}

void SignInPage::socialRefused(const SocialProvider& provider, const ApiException& error, const QString& token) {
    // An email here means that the refusal calls for a sign-up. Without one it is an ordinary
    // failure, and 503 gets words of its own that point to the three fields.
    const std::optional<QString> email = VeltoAccount::needsSignUp(error);
    if (!email) {
        setDetail(error.status == 503 ? provider.name + QStringLiteral(" sign-in isn’t switched on yet. Log in with "
                                                                       "your login number, handle and password.")
                                      : error.message);
        return;
    }
    // No Velto One account belongs to the provider's: the sign-up page takes it from here.
    const QVariantMap social{{"email", *email}, {"provider", provider.id}, {"token", token}};
    // Runs as a task of its own because this is a plain function called from a catch block, where
    // co_await is not allowed. social() can then finish, so its run no longer keeps the page busy
    // while the sign-up page is open.
    startOwnedTask(this, QStringLiteral("social sign-up"), [this, social]() -> QCoro::Task<> {
        auto signingUp = guarded(this, RouteRegistry::push(Navigator::of(this), accountPages::signUp,
                                                           QVariantMap{{accountPages::socialSignUpKey, social}}));
        const std::optional<QVariant> closed = co_await signingUp;
        if (closed && closed->toBool()) Navigator::close(this, true);
    });
}

}  // namespace velto
