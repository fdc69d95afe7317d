/*
 * Runs the recovery form as one task whose step depends on whether questions_ is filled. The
 * button and the Enter key lead to run, which calls ask while there are no questions and reset
 * afterwards. Both steps record their outcome in questions_, detail_ and lockedUntil_, and refresh
 * redraws the form from those and the task's running state. Service failures in either step go
 * through failed, which chooses between a countdown and a message. Once the new password is set, a
 * failed sign-in closes the page instead of returning to the form.
 */
#include "account/src/ui/recover_page.h"

#include "account/src/services/velto_account.h"
#include "account/src/ui/busy_label.h"
#include "account/src/ui/lockout_countdown.h"
#include "account/src/ui/sign_in_page.h"
#include "account/src/ui/sign_in_taking_over.h"
#include "api_client/src/api_exception.h"
#include "platform/src/json.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/friendly_error.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// Gives the service's own explanation only when "detail" is present and is a string; any other
// shape gives nothing, so callers need a fallback.
std::optional<QString> detailText(const ApiException& error) {
    const Json* detail = json::member(error.data, "detail");
    if (!detail || !detail->is_string()) return std::nullopt;
    return json::text(error.data, "detail");
}

// A password field with the kit's eye; the text stays in the controller across flips.
PasswordEye* passwordField(TextController* controller, const QString& label, QWidget* parent) {
    // The builder captures the controller pointer and the label by value because it outlives this
    // call. The eye button is passed in, and the builder only places it beside the field.
    return new PasswordEye([controller, label](QWidget* parent, bool masked, QToolButton* eye) {
        auto* row = new QWidget(parent);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* field = new TextField(controller, {.label = label, .obscure = masked}, row);
        field->input()->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
        line->addWidget(field, 1);
        line->addWidget(eye, 0, Qt::AlignBottom);
        return row;
    }, parent);
}

// Rethrows the stored exception to learn its type, so the pointer must not be null. A 422 without
// a text detail, any other status and any other exception type all fall through to friendlyError,
// while a 401 without detail uses the fixed wording.
QString refusalText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& refusal) {
        if (refusal.status == 404) return recoverTexts::noQuestions;
        if (refusal.status == 422 && detailText(refusal)) return *detailText(refusal);
        if (refusal.status == 401) return detailText(refusal).value_or(recoverTexts::wrongAnswers);
    } catch (...) {
    }
    return friendlyError(error);
}

}  // namespace

// The text controllers are created before buildForm because the fields are built on them. They
// belong to the page, so typed text doesn't depend on a field's lifetime.
RecoverPage::RecoverPage(VeltoAccount& account, QString number, QString handle, QWidget* parent)
    : PageFrame(QStringLiteral("Forgot your password?"), parent), account_(account),
      login_(new TextController(std::move(number), this)), handle_(new TextController(std::move(handle), this)),
      newPassword_(new TextController({}, this)), repeat_(new TextController({}, this)) {
    for (int i = 0; i < kAnswers; ++i) answers_.push_back(new TextController({}, this));
    const Theme& theme = Theme::of(parent);
    setReadableWidth(true);
    const int l = theme.metrics.spacing.l;
    bodyLayout()->addWidget(new VeltoCard(buildForm(body()), QMargins(l, l, l, l),
                                          QMargins(0, theme.metrics.spacing.s, 0, theme.metrics.spacing.s), body()));
    bodyLayout()->addStretch();
    // Must follow buildForm, since refresh uses the task, the binding and the labels created
    // there.
    refresh();
}

RecoverPage::~RecoverPage() = default;

QWidget* RecoverPage::buildForm(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* form = new QWidget(parent);
    QVBoxLayout* column = flushColumn(form, theme.metrics.spacing.m);
    intro_ = new QLabel(form);
    intro_->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(intro_);
    column->addWidget(intro_);
    loginField_ = new TextField(login_, {.label = QStringLiteral("Login number")}, form);
    loginField_->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    handleField_ = new TextField(handle_, {.label = QStringLiteral("Login handle")}, form);
    column->addWidget(loginField_);
    column->addWidget(handleField_);
    connect(loginField_->input(), &QLineEdit::returnPressed, this, [this] { handleField_->input()->setFocus(); });
    // Enter doesn't go through the button, so the conditions are checked here again: no questions
    // yet, nothing running and no lockout. The task is created further down, which is fine because
    // this runs only on a key press.
    connect(handleField_->input(), &QLineEdit::returnPressed, this, [this] {
        if (!questions_ && !task_->isRunning() && !lockedUntil_) task_->start();
    });

    // Stays empty and hidden until showQuestions fills it.
    questionsBox_ = new QWidget(form);
    questionsBox_->hide();
    column->addWidget(questionsBox_);

    lockoutSlot_ = new LockoutSlot(form);
    column->addWidget(lockoutSlot_);
    detailLabel_ = new QLabel(form);
    detailLabel_->setObjectName("recoverDetail");
    detailLabel_->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.scheme.error).applyTo(detailLabel_);
    column->addWidget(detailLabel_);

    main_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Show my questions"), {}, form);
    busyDot_ = addBusyDot(main_);
    column->addWidget(main_);
    task_ = new PageTask(this, QStringLiteral("recover"), [this] { return run(); });
    binding_ = bindBusy(main_, task_);
    // Redraws when the task starts and when it ends, so the fields lock and unlock without run
    // having to do it.
    connect(task_, &PageTask::runningChanged, this, &RecoverPage::refresh);
    return form;
}

// Needs questions_ to be set and must run only once, as it adds a layout and fields to
// questionsBox_. That holds because questions_ is never cleared, so run doesn't go back to ask.
// With two questions there would be two labels but still three answer fields, matching the three
// answers localProblem demands.
void RecoverPage::showQuestions() {
    const Theme& theme = Theme::of(this);
    QVBoxLayout* column = flushColumn(questionsBox_, theme.metrics.spacing.m);
    TextField* firstAnswer = nullptr;
    // Every answer field shows; the service's questions are three.
    for (int i = 0; i < kAnswers; ++i) {
        if (i < questions_->size()) {
            auto* question = new QLabel(questions_->at(i), questionsBox_);
            question->setWordWrap(true);
            theme.text.bodyMedium.withWeight(700).withColour(theme.scheme.onSurface).applyTo(question);
            column->addWidget(question);
        }
        auto* answer = new TextField(answers_[i], {.label = QStringLiteral("Answer")}, questionsBox_);
        if (i == 0) firstAnswer = answer;
        column->addWidget(answer);
    }
    auto* fresh = passwordField(newPassword_, QStringLiteral("New password"), questionsBox_);
    auto* again = passwordField(repeat_, QStringLiteral("The same again"), questionsBox_);
    column->addWidget(fresh);
    column->addWidget(again);
    questionsBox_->show();
    firstAnswer->input()->setFocus();
}

// Safe to call at any time after buildForm, because it derives everything shown from the current
// state. Code that changes questions_, detail_ or lockedUntil_ must call it for the change to
// appear.
void RecoverPage::refresh() {
    const bool busy = task_->isRunning();
    intro_->setText(questions_ ? QStringLiteral("Answer all three, then choose a new password. It replaces every "
                                                "password your account had, and your other devices are told.")
                               : QStringLiteral("Your login number and your login handle, and we'll ask your three "
                                                "recovery questions."));
    // Once the questions came the login is fixed.
    loginField_->setEnabled(!busy && !questions_);
    handleField_->setEnabled(!busy && !questions_);
    questionsBox_->setEnabled(!busy);
    // When the countdown ends, the lockout is cleared and the form redrawn, which allows the
    // button again.
    lockoutSlot_->showUntil(lockedUntil_, [this] {
        lockedUntil_.reset();
        refresh();
    });
    detailLabel_->setText(detail_.value_or(QString()));
    detailLabel_->setVisible(detail_.has_value());
    showBusy(main_, busyDot_, questions_ ? QStringLiteral("Set new password") : QStringLiteral("Show my questions"), busy);
    binding_->setAllowed(!lockedUntil_);
}

QCoro::Task<> RecoverPage::run() {
    if (questions_) {
        co_await reset();
    } else {
        co_await ask();
    }
}

// On a blank field or a failed request questions_ stays empty, so the page remains on the first
// step with the login still editable.
QCoro::Task<> RecoverPage::ask() {
    const QString number = login_->text().trimmed();
    const QString handle = handle_->text().trimmed();
    if (number.isEmpty() || handle.isEmpty()) {
        detail_ = signInTexts::bothGoHere;
        refresh();
        co_return;
    }
    // Removes the previous attempt's message before waiting for the service.
    detail_.reset();
    refresh();
    try {
        // The handle goes before the number here and in recover and signIn. Both are strings, so
        // swapping them would still compile.
        auto asking = guarded(this, account_.service().recoveryQuestions(handle, number));
        QStringList questions = co_await asking;
        // This assignment moves the page to its second step: from now on run calls reset.
        questions_ = std::move(questions);
    } catch (const std::exception&) {
        failed(std::current_exception());
        co_return;
    }
    showQuestions();
    refresh();
}

// Returns only the first problem found, in the order answers, length, repeat. An answer of spaces
// counts as empty, but the password is not trimmed, so its spaces count towards the six: five
// characters fail, six pass.
std::optional<QString> RecoverPage::localProblem() const {
    for (const TextController* answer : answers_) {
        if (answer->text().trimmed().isEmpty()) return recoverTexts::answerAll;
    }
    if (newPassword_->text().size() < kMinPasswordLength) return recoverTexts::tooShort;
    if (repeat_->text() != newPassword_->text()) return recoverTexts::notSame;
    return std::nullopt;
}

QCoro::Task<> RecoverPage::reset() {
    // Also clears an old message when nothing is wrong.
    detail_ = localProblem();
    refresh();
    if (detail_) co_return;
    QStringList answers;
    for (const TextController* answer : answers_) answers.append(answer->text());
    // Trimmed exactly as in ask, and the fields have been disabled since the questions came, so
    // this is the login the questions belong to.
    const QString number = login_->text().trimmed();
    const QString handle = handle_->text().trimmed();
    const QString password = newPassword_->text();
    try {
        auto recovering = guarded(this, account_.service().recover(answers, handle, number, password));
        co_await recovering;
    } catch (const std::exception& error) {
        const auto* refusal = dynamic_cast<const ApiException*>(&error);
        // Only a 401 is reported as a failed log-in; other refusals and connection errors are just
        // shown on the page.
        if (refusal && refusal->status == 401) VeltoAccount::logInFailed(QStringLiteral("Wrong recovery answers"));
        failed(std::current_exception());
        co_return;
    }
    // The new password stands from here on, whether or not this device signs in with it.
    VeltoAccount& account = account_;
    // Captures the account itself and copies of the texts, not the page, so the attempt doesn't
    // depend on the page's fields. The takeOver flag is left as a parameter for signInTakingOver
    // to supply.
    SignInAttempt attempt = [&account, handle, number, password](bool takeOver) {
        return account.signIn(handle, number, password, {}, takeOver);
    };
    std::exception_ptr signInFailure;
    try {
        auto signingIn = guarded(this, signInTakingOver(this, attempt));
        co_await signingIn;
    } catch (const std::exception&) {
        signInFailure = std::current_exception();
    }
    // Doesn't go through failed, because staying on the form would offer to reset a password that
    // has already been replaced.
    if (signInFailure) {
        NotificationBar::show(this, recoverTexts::setNotLoggedIn + friendlyError(signInFailure));
        Navigator::close(this, false);
        co_return;
    }
    NotificationBar::show(this, recoverTexts::setAndLoggedIn);
    Navigator::close(this, true);
}

// Shared by ask and reset. An error that is not a lockout also clears an earlier lockedUntil_, so
// the two kinds of notice never show together.
void RecoverPage::failed(std::exception_ptr error) {
    lockedUntil_ = lockedOutUntil(error);
    // A lockout says it with its countdown instead.
    detail_ = lockedUntil_ ? std::nullopt : std::optional<QString>(refusalText(error));
    refresh();
}

}  // namespace velto
