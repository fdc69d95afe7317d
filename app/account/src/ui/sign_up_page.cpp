#include "account/src/ui/sign_up_page.h"

#include "account/src/services/login_practice.h"
#include "account/src/services/public_handle.h"
#include "account/src/services/social_provider.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/account_field.h"
#include "account/src/ui/account_pages.h"
#include "account/src/ui/after_sign_up_page.h"
#include "account/src/ui/login_id_drill_page.h"
#include "api_client/src/api_exception.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/neon_icon.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/dialogs/velto_legal.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QVariantMap>

namespace velto {

namespace {

const QString kHandleFree = QStringLiteral("That works. Don’t share it with anyone: it’s for logging in.");
const QString kHandleLine = QStringLiteral("For logging in. Don’t share it with anyone.");
const QString kDeviceTaken = QStringLiteral("This device already has an account. Log in instead.");

std::optional<QString> fieldError(const ApiException& error, const QString& key) {
    if (!error.fieldErrors.contains(key)) return std::nullopt;
    return error.fieldErrors.value(key);
}

// The provider the sign-up goes through: a green check and whose account it is.
QWidget* socialRow(const SocialSignUp& social, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    QHBoxLayout* line = flushRow(row, theme.metrics.spacing.s);
    auto* check = new QLabel(row);
    check->setPixmap(VeltoIcons::pixmap(QStringLiteral("check_circle"), 22, FixedRoles::status.passed));
    check->setFixedSize(22, 22);
    line->addWidget(check, 0, Qt::AlignTop);
    auto* words = new QLabel(social.email.isEmpty()
                                 ? QStringLiteral("Signing up with your ") + social.provider.name + QStringLiteral(" account")
                                 : QStringLiteral("Signing up with ") + social.provider.name + QStringLiteral(": ") + social.email,
                             row);
    words->setTextFormat(Qt::PlainText);
    words->setWordWrap(true);
    theme.text.bodyMedium.withWeight(600).withColour(theme.scheme.onSurface).applyTo(words);
    line->addWidget(words, 1);
    return row;
}

}  // namespace

SignUpPage::SignUpPage(VeltoAccount& account, VeltoPins& pins, LoginPractice& practice, QWidget* parent)
    : SignUpPage(account, pins, practice, std::nullopt, parent) {}

SignUpPage::SignUpPage(VeltoAccount& account, VeltoPins& pins, LoginPractice& practice, std::optional<SocialSignUp> social,
                       QWidget* parent)
    : PageFrame(QStringLiteral("Sign up"), parent), account_(account), pins_(pins), practice_(practice),
      social_(std::move(social)) {
    setReadableWidth(true);
    const StyleMetrics& m = Theme::of(parent).metrics;
    bodyLayout()->addWidget(new VeltoCard(buildForm(body()), m.padding.card, {0, 0, 0, 0}, body()));
    bodyLayout()->addStretch(1);
    handleTimer_ = new WidgetTimer(this);
    signingUp_ = new PageTask(this, QStringLiteral("sign up"), [this] { return signUp(); });
    bindBusy(signUpButton_, signingUp_);
    connect(signingUp_, &PageTask::runningChanged, this, &SignUpPage::setBusy);
    connect(handle_, &AccountField::edited, this, &SignUpPage::handleEdited);
    connect(phone_, &AccountField::submitted, signingUp_, &PageTask::start);
    // Return in the other fields goes on to the next one.
    const std::vector<AccountField*> order{name_, handle_, password_, email_, phone_};
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        AccountField* next = order[i + 1];
        connect(order[i], &AccountField::submitted, next, [next] { next->input()->setFocus(Qt::TabFocusReason); });
    }
    if (social_) email_->setText(social_->email);
    startOwnedTask(this, QStringLiteral("sign up owner name"), [this]() -> QCoro::Task<> {
        auto reading = guarded(this, OwnerName::read());
        const std::optional<QString> owner = co_await reading;
        if (owner && name_->text().isEmpty()) name_->setText(*owner);
    });
}

QWidget* SignUpPage::buildForm(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const QColor muted = theme.mutedText();
    auto* form = new QWidget(parent);
    QVBoxLayout* column = flushColumn(form, theme.metrics.spacing.m);

    auto* header = new QHBoxLayout;
    header->setSpacing(theme.metrics.spacing.s);
    header->addWidget(new NeonIcon(QStringLiteral("badge"), 24, form));
    auto* title = new QLabel(QStringLiteral("Get your Velto One account"), form);
    title->setWordWrap(true);
    theme.text.titleMedium.withWeight(700).withColour(s.onSurface).applyTo(title);
    header->addWidget(title, 1);
    column->addLayout(header);
    for (const QString& line : {QStringLiteral("Zavevid see your name and public pin. Your login handle stays private."),
                                QStringLiteral("* Required")}) {
        auto* label = new QLabel(line, form);
        label->setWordWrap(true);
        theme.text.bodySmall.withColour(muted).applyTo(label);
        column->addWidget(label);
    }

    if (social_) column->addWidget(socialRow(*social_, form));

    name_ = new AccountField({.label = QStringLiteral("Your name *"), .line = QStringLiteral("What your friends see.")}, form);
    handle_ = new AccountField(
        {.label = QStringLiteral("Login handle *"), .hint = QStringLiteral("like sunny.river42"), .line = kHandleLine}, form);
    password_ = new AccountField(
        {.label = QStringLiteral("Password *"), .line = QStringLiteral("At least 6 characters."), .password = true}, form);
    email_ = new AccountField({.label = QStringLiteral("Email (not required)")}, form);
    phone_ = new AccountField({.label = QStringLiteral("Phone number (not required)"),
                               .line = QStringLiteral("With the country code, like +1 555 010 0001.")},
                              form);
    email_->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    phone_->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    handle_->input()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    password_->input()->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    for (AccountField* field : {name_, handle_, password_, email_, phone_}) column->addWidget(field);

    formError_ = new QLabel(form);
    formError_->setObjectName(QStringLiteral("signUpFormError"));
    formError_->setWordWrap(true);
    theme.text.bodyMedium.withColour(s.error).applyTo(formError_);
    formError_->hide();
    column->addWidget(formError_);
    signUpButton_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Sign up"), {}, form);
    column->addWidget(signUpButton_);
    column->addWidget(new VeltoAgreeLine(QStringLiteral("signing up"), form));
    return form;
}

void SignUpPage::handleEdited() {
    handleTimer_->cancel();
    handleAvailable_ = false;
    handle_->setError(std::nullopt);
    handle_->setLine(kHandleLine);
    const QString handle = handle_->text().trimmed();
    if (handle.isEmpty()) return;
    if (auto problem = PublicHandle::problem(handle)) {
        handle_->setError(problem);
        return;
    }
    handleTimer_->startOnce(int(kHandleCheckAfter.count()), [this, handle] {
        startOwnedTask(this, QStringLiteral("handle check"), [this, handle] { return checkHandle(handle); });
    });
}

QCoro::Task<> SignUpPage::checkHandle(QString handle) {
    HandleAvailability answer;
    try {
        auto asking = guarded(this, account_.service().handleAvailable(handle));
        answer = co_await asking;
    } catch (const std::exception&) {
        co_return;  // a failed check changes nothing
    }
    if (handle_->text().trimmed() != handle) co_return;  // typed on meanwhile
    handleAvailable_ = answer.available;
    handle_->setError(answer.available ? std::nullopt : answer.error);
    handle_->setLine(answer.available ? kHandleFree : kHandleLine);
}

QCoro::Task<> SignUpPage::signUp() {
    const SignUpEntries entries{name_->text().trimmed(), handle_->text().trimmed(), password_->text(),
                                email_->text().trimmed()};
    const QString phone = phone_->text().trimmed();
    setFormError({});
    phone_->setError(std::nullopt);
    const SignUpErrors errors = sign_up_checks::check(entries, handle_->error());
    showErrors(errors);
    if (errors.any()) co_return;
    try {
        if (social_) {
            auto making = guarded(this, account_.socialSignUp(entries.email, entries.name, entries.password, phone,
                                                              social_->provider.id, entries.handle, social_->token));
            co_await making;
        } else {
            auto making = guarded(this, account_.signUp(entries.email, entries.name, entries.password, phone, entries.handle));
            co_await making;
        }
    } catch (const ApiException& error) {
        showRefusal(error);
        co_return;
    }
    auto following = followUp(entries.handle, entries.password);
    if (!co_await std::move(following)) co_return;
    const QString name = entries.name;
    Navigator::close(this, true);
    startTask(QStringLiteral("sign up welcome"), practice_.welcome(name));
}

QCoro::Task<bool> SignUpPage::followUp(QString handle, QString password) {
    Navigator* navigator = Navigator::of(this);
    auto drill = guarded(this, navigator->push(LoginIdDrillPage::route(handle, password, account_)));
    const std::optional<QVariant> drilled = co_await drill;
    // The drill ends only with "Next: a test login"; a drill taken away (the window closing)
    // ends the sign-up's pages here.
    if (!drilled || !drilled->toBool()) co_return false;
    auto practice = guarded(this, RouteRegistry::push(navigator, accountPages::signIn, QVariantMap{{accountPages::practiceKey, true}}));
    co_await practice;
    auto after = guarded(this, navigator->push(AfterSignUpPage::route(pins_)));
    co_await after;
    co_return true;
}

void SignUpPage::showErrors(const SignUpErrors& errors) {
    name_->setError(errors.name);
    handle_->setError(errors.handle);
    password_->setError(errors.password);
    email_->setError(errors.email);
}

void SignUpPage::showRefusal(const ApiException& error) {
    if (auto handle = fieldError(error, QStringLiteral("publicHandle"))) handle_->setError(handle);
    password_->setError(fieldError(error, QStringLiteral("password")));
    email_->setError(fieldError(error, QStringLiteral("email")));
    phone_->setError(fieldError(error, QStringLiteral("phone")));
    if (error.status == 409) setFormError(kDeviceTaken);
    else if (error.fieldErrors.isEmpty()) setFormError(error.message);
}

void SignUpPage::setFormError(const QString& text) {
    formError_->setText(text);
    formError_->setVisible(!text.isEmpty());
}

void SignUpPage::setBusy(bool busy) {
    for (AccountField* field : {name_, handle_, password_, email_, phone_}) field->setEnabled(!busy);
}

}  // namespace velto
