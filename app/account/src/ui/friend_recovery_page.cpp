/*
 * Resets a forgotten password with the help of friends, on one page that shows first a form and
 * then a waiting panel. send() checks the form, passes the request to FriendRecovery and keeps the
 * answer in sent_. follow() then reads the status on a timer with that answer's id and secret, and
 * showWaiting() redraws the panel from sent_ and status_. A "done" status leads to signIn(), which
 * takes the login and new password from the form's controllers, so these must keep their text to
 * the end.
 */
#include "account/src/ui/friend_recovery_page.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_exception.h"
#include "platform/src/json.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {


namespace {

// The service's own detail when it gave one, else the refusal's sentence.
QString saidText(const ApiException& error) {
    const QString detail = json::text(error.data, "detail");
    return detail.isEmpty() ? error.message : detail;
}

// Converts to the device's time zone first. An absent time gives an empty string, so a caller can
// pass an optional status field as it is.
QString timeOfDay(const std::optional<QDateTime>& time) {
    if (!time) return {};
    // Hours and minutes only, in the locale's way of writing them.
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // A format like "HH:mm:ss" is cut to "HH:mm"; one without that exact piece stays as it is.
    format.remove(QStringLiteral(":ss"));
    return QLocale().toString(time->toLocalTime().time(), format);
}

QLabel* textLine(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    style.applyTo(label);
    return label;
}

struct WaitingWords {
    QString icon;
    QString title;
    QString text;
};

// Before the first status has been read the state is an empty string. It matches none of the cases
// and falls through to the waiting text at the end, as does a state this function doesn't know.
WaitingWords waitingWords(const RecoverySent& sent, const std::optional<RecoveryStatus>& status) {
    const QString state = status ? status->status : QString();
    if (state == QLatin1String("waiting"))
        return {QStringLiteral("hourglass_empty"), QStringLiteral("Your friends confirmed it is you"),
                QStringLiteral("Your devices still logged in have until ") + timeOfDay(status->waitEndsAt) +
                    QStringLiteral(" to cancel, in case this is not you. Then you are logged in with your new password.")};
    if (state == QLatin1String("done"))
        return {QStringLiteral("check_circle_outline"), QStringLiteral("Logging you in…"),
                QStringLiteral("Your new password is set.")};
    if (state == QLatin1String("declined"))
        return {QStringLiteral("block"), QStringLiteral("Stopped"),
                QStringLiteral("One of your friends said this is not you. Asking your friends is locked for 24 hours. "
                               "Your password is unchanged.")};
    if (state == QLatin1String("cancelled"))
        return {QStringLiteral("block"), QStringLiteral("Stopped"),
                QStringLiteral("It was cancelled on one of your devices. Asking your friends is locked for 24 hours. "
                               "Your password is unchanged.")};
    if (state == QLatin1String("expired"))
        return {QStringLiteral("timer"), QStringLiteral("Not enough friends answered in time"),
                QStringLiteral("Your password is unchanged. You can ask again.")};
    // Until a status arrives, nobody counts as having confirmed and the needed number comes from
    // sent. With 5 friends asked and a status of 1 approved and 2 required, the text says that all
    // 5 were asked and "1 of 2 needed have confirmed so far".
    const int approved = status ? status->approved : 0;
    const int required = status ? status->required : sent.required;
    // Each arg() fills the lowest placeholder left, so the order must stay asked, approved,
    // required, time.
    return {QStringLiteral("group"), QStringLiteral("Waiting for your friends"),
            QStringLiteral("All %1 of your trusted friends were asked; %2 of %3 needed have confirmed so far. Ask them "
                           "to open Velto One and watch your video. They have until %4. Your video is saved in your "
                           "Yourself chat and with your trusted friends.")
                .arg(sent.asked)
                .arg(approved)
                .arg(required)
                .arg(timeOfDay(status ? status->askExpiresAt : std::nullopt))};
}

}  // namespace

// The controllers are children of the page rather than of the form, so their text doesn't depend
// on any field widget. refreshForm() comes last because it uses the button and the tasks that
// buildForm() creates.
FriendRecoveryPage::FriendRecoveryPage(VeltoAccount& account, FriendRecovery& recovery, QString loginNumber,
                                       QString loginHandle, QWidget* parent)
    : PageFrame(QStringLiteral("Ask my trusted friends"), parent), account_(account), recovery_(recovery),
      number_(new TextController(std::move(loginNumber), this)),
      handle_(new TextController(std::move(loginHandle), this)), password_(new TextController({}, this)),
      repeat_(new TextController({}, this)), hint_(new TextController({}, this)) {
    setReadableWidth(true);
    form_ = buildForm(body());
    bodyLayout()->addWidget(form_);
    // The error line sits beside the form, not inside it, so it can still show a refused login
    // after showWaiting() has hidden the form. It also marks where the waiting panel goes.
    errorLabel_ = textLine({}, Theme::of(parent).text.bodyMedium.withColour(Theme::of(parent).scheme.error), body());
    errorLabel_->setObjectName("friendRecoveryError");
    errorLabel_->hide();
    bodyLayout()->addWidget(errorLabel_);
    bodyLayout()->addStretch();
    refreshForm();
}

FriendRecoveryPage::~FriendRecoveryPage() = default;

QCoro::Task<std::optional<bool>> FriendRecoveryPage::open(QWidget* context, QString loginNumber, QString loginHandle) {
    return open(context, std::move(loginNumber), std::move(loginHandle), VeltoAccount::instance(), FriendRecovery::instance());
}

// The page holds both services by reference, so they must outlive it. Without a navigator nothing
// is pushed and the result is none.
QCoro::Task<std::optional<bool>> FriendRecoveryPage::open(QWidget* context, QString loginNumber, QString loginHandle,
                                                          VeltoAccount& account, FriendRecovery& recovery) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    auto route = PageRoute::of([&account, &recovery, loginNumber, loginHandle] {
        return new FriendRecoveryPage(account, recovery, loginNumber, loginHandle);
    });
    const std::optional<bool> result = co_await navigator->push<bool>(std::move(route));
    if (result.value_or(false) && hooks.afterFriendRecovery) {
        co_await delay(kAfterRecoveryWait);
        // The root navigator and the hook are looked up after the wait, since either may have gone
        // in the meantime.
        if (Navigator* root = Navigator::root(); root && hooks.afterFriendRecovery) hooks.afterFriendRecovery(*root);
    }
    co_return result;
}

QWidget* FriendRecoveryPage::buildForm(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const QColor muted = theme.mutedText();
    auto* form = new QWidget(parent);
    QVBoxLayout* column = flushColumn(form, theme.metrics.spacing.m);
    column->addWidget(textLine(
        QStringLiteral("All of your trusted friends are asked to confirm it is you from a short video you record now. "
                       "Once at least 2 of them do, your new password replaces your old ones and you are logged in. "
                       "This needs at least 2 trusted friends on your list. Your video is saved in your Yourself chat "
                       "and with your trusted friends."),
        theme.text.bodyMedium.withColour(theme.scheme.onSurface), form));
    auto* number = new TextField(number_, {.label = QStringLiteral("Login number")}, form);
    number->input()->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    auto* handle = new TextField(handle_, {.label = QStringLiteral("Login handle")}, form);
    handle->input()->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    column->addWidget(number);
    column->addWidget(handle);

    const TextStyle heading = theme.text.titleMedium.withWeight(600).withColour(theme.scheme.onSurface);
    column->addWidget(textLine(QStringLiteral("A short video of you, recorded now"), heading, form));
    column->addWidget(textLine(QStringLiteral("Record a short video saying who you are and that you forgot your "
                                              "password. About 5 to 15 seconds."),
                               theme.text.bodyMedium.withColour(muted), form));
    recorded_ = new QWidget(form);
    auto* recordedRow = new QHBoxLayout(recorded_);
    recordedRow->setContentsMargins(0, 0, 0, 0);
    recordedRow->addWidget(new VeltoIcon(QStringLiteral("check_circle"), 20, QColor(VeltoBarConfirm::pulsingGreen), recorded_));
    recordedRow->addWidget(textLine(QStringLiteral("Recorded"), theme.text.bodyMedium.withColour(theme.scheme.onSurface), recorded_), 1);
    column->addWidget(recorded_);
    recordButton_ = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Record my video"),
                                    QStringLiteral("videocam"), form);
    recording_ = new PageTask(this, QStringLiteral("recovery video"), [this] { return record(); });
    column->addWidget(recordButton_, 0, Qt::AlignLeft);

    column->addWidget(textLine(QStringLiteral("Your new password"), heading, form));
    column->addWidget(buildPasswords(form));
    column->addWidget(new TextField(hint_, {.label = QStringLiteral("A hint for it (optional)")}, form));
    column->addWidget(textLine(
        QStringLiteral("Messages locked with end-to-end encryption open on this device only if you set a backup PIN "
                       "for your keys: you are asked for it after you log in. Without it, older locked messages stay "
                       "on your old phone."),
        theme.text.bodySmall.withColour(muted), form));
    auto* ask = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Ask my trusted friends"),
                                QStringLiteral("send"), form);
    sending_ = new PageTask(this, QStringLiteral("friend recovery"), [this] { return send(); });
    column->addWidget(ask);

    // One run at a time for both buttons: each is off while either runs.
    bindBusy(recordButton_, recording_);
    bindBusy(ask, sending_);
    for (PageTask* task : {recording_, sending_}) connect(task, &PageTask::runningChanged, this, &FriendRecoveryPage::refreshForm);
    // bindBusy() was given the button's own task, so the click itself checks the other one and
    // does nothing while that runs.
    connect(recordButton_, &QAbstractButton::clicked, this, [this] {
        if (!sending_->isRunning()) recording_->start();
    });
    connect(ask, &QAbstractButton::clicked, this, [this] {
        if (!recording_->isRunning()) sending_->start();
    });
    return form;
}

// Both new passwords under one eye.
QWidget* FriendRecoveryPage::buildPasswords(QWidget* parent) {
    // The fields are made in a callback that gets the masked flag. What was typed lives in
    // password_ and repeat_, so it doesn't depend on these widgets or on the flag.
    return new PasswordEye([this](QWidget* parent, bool masked, QToolButton* eye) {
        auto* box = new QWidget(parent);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto* fields = new QVBoxLayout;
        for (auto [controller, label] : {std::pair{password_, QStringLiteral("New password")},
                                         std::pair{repeat_, QStringLiteral("The new password again")}}) {
            auto* field = new TextField(controller, {.label = label, .obscure = masked}, box);
            field->input()->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
            fields->addWidget(field);
        }
        row->addLayout(fields, 1);
        row->addWidget(eye, 0, Qt::AlignBottom);
        return box;
    }, parent);
}

void FriendRecoveryPage::refreshForm() {
    recorded_->setVisible(video_.has_value());
    const QString record = video_ ? QStringLiteral("Record again") : QStringLiteral("Record my video");
    recordButton_->setText(record);
    recordButton_->setAccessibleName(record);
    recordButton_->setEnabled(!sending_->isRunning() && !recording_->isRunning());
}

// Keeps error_, which error() hands out, and the label in step. None clears the text and hides the
// label.
void FriendRecoveryPage::setError(std::optional<QString> error) {
    error_ = std::move(error);
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
}

QCoro::Task<> FriendRecoveryPage::record() {
    // Without a recorder this device cannot make the video at all: say so rather than nothing.
    if (!hooks.recoveryVideoRecorder) {
        setError(friendRecoveryTexts::cannotRecord);
        co_return;
    }
    try {
        auto recording = guarded(this, hooks.recoveryVideoRecorder(this));
        std::optional<RecoveryVideo> video = co_await recording;
        // None means no new recording was made, so an earlier video stays and can still be sent.
        if (video) video_ = std::move(video);
    } catch (const RecordingUnsupported&) {
        setError(friendRecoveryTexts::cannotRecord);
    }
    refreshForm();
}

// Checks in the order of the form and reports the first problem, so the member is told one thing
// at a time.
std::optional<QString> FriendRecoveryPage::formProblem() const {
    if (number_->text().trimmed().isEmpty() || handle_->text().trimmed().isEmpty()) return friendRecoveryTexts::bothGoHere;
    if (!video_) return friendRecoveryTexts::noVideo;
    // size() counts UTF-16 units of the untrimmed text: "abc12" has 5 and is refused, "abc 12" has
    // 6 and passes this check.
    if (password_->text().size() < kMinPasswordLength) return friendRecoveryTexts::tooShort;
    if (password_->text() != repeat_->text()) return friendRecoveryTexts::notSame;
    return std::nullopt;
}

QCoro::Task<> FriendRecoveryPage::send() {
    if (const auto problem = formProblem()) {
        setError(problem);
        co_return;
    }
    setError(std::nullopt);
    // The order has to match the fields of RecoveryRequest: the first four are all texts, so a
    // swap would still compile. formProblem() has made sure that video_ holds a value. The video
    // is copied, not moved, so after a refusal the member can ask again without a new recording.
    RecoveryRequest request{hint_->text(), handle_->text(), number_->text(), password_->text(), *video_};
    try {
        auto sending = guarded(this, recovery_.send(std::move(request)));
        RecoverySent sent = co_await sending;
        sent_ = std::move(sent);
    } catch (const ApiException& refusal) {
        setError(saidText(refusal));
        co_return;
    }
    showWaiting();
    // The timer is set before the first follow(), which cancels it if the reset is already over.
    // That first call is made directly, so the first status doesn't have to wait 5 seconds.
    poll_ = Timer::periodic(kFollowEvery, [this] { startOwnedTask(this, QStringLiteral("friend recovery"), [this] { return follow(); }); }, this);
    startOwnedTask(this, QStringLiteral("friend recovery"), [this] { return follow(); });
}

// Reads the status once and acts on it. The guards let one read run at a time and none during a
// login: if a read takes 12 seconds, the ticks at 5 and 10 seconds return here at once.
QCoro::Task<> FriendRecoveryPage::follow() {
    if (!sent_ || signingIn_ || reading_) co_return;
    reading_ = true;
    try {
        auto reading = guarded(this, recovery_.status(sent_->id, sent_->secret));
        RecoveryStatus status = co_await reading;
        status_ = std::move(status);
    } catch (const std::exception& error) {
        // The flag must be cleared on this path too, or no later tick would get past the guard.
        // The last good status_ stays, and the next tick tries again.
        reading_ = false;
        debugLine(QStringLiteral("friend recovery: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    reading_ = false;
    if (status_->over()) poll_.cancel();
    showWaiting();
    if (status_->status == QLatin1String("done")) co_await signIn();
}

// signingIn_ holds follow() off while the login runs. It is cleared after a failure but stays set
// after success, so a late tick can't start a second login while the page closes.
QCoro::Task<> FriendRecoveryPage::signIn() {
    signingIn_ = true;
    try {
        auto signingIn = guarded(this, account_.signIn(handle_->text().trimmed(), number_->text().trimmed(), password_->text()));
        co_await signingIn;
    } catch (const ApiException& refusal) {
        signingIn_ = false;
        // The new password is already set at this point, so the refusal is followed by a sentence
        // that says so. That sentence brings its own leading space: "Try later." becomes "Try
        // later. Your new password is set: log in with it."
        setError(saidText(refusal) + friendRecoveryTexts::passwordIsSet);
        co_return;
    } catch (const std::exception& error) {
        signingIn_ = false;
        debugLine(QStringLiteral("friend recovery: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    Navigator::close(this, true);
}

// Builds the panel anew instead of updating it, so no widget of an earlier state is left over.
// sent_ must be set. The callers are send() and follow(), not the panel's own button, which would
// be deleted during its click.
void FriendRecoveryPage::showWaiting() {
    const Theme& theme = Theme::of(this);
    form_->hide();
    // Null on the first call, which delete accepts. Deleting at once takes the old panel out of
    // the layout before the new one goes in.
    delete waiting_;
    waiting_ = new QWidget(body());
    waiting_->setObjectName("friendRecoveryWaiting");
    auto* column = new QVBoxLayout(waiting_);
    column->setContentsMargins(0, theme.metrics.spacing.xl, 0, 0);
    column->setSpacing(theme.metrics.spacing.m);
    const WaitingWords words = waitingWords(*sent_, status_);
    column->addWidget(new VeltoIcon(words.icon, 48, theme.scheme.primary, waiting_), 0, Qt::AlignHCenter);
    QLabel* title = textLine(words.title, theme.text.titleLarge.withColour(theme.scheme.onSurface), waiting_);
    QLabel* text = textLine(words.text, theme.text.bodyMedium.withColour(theme.scheme.onSurface), waiting_);
    for (QLabel* label : {title, text}) {
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
    }
    const bool over = status_ && status_->over();
    if (!over) {
        column->addWidget(new BusySpinner(28, 3, theme.scheme.primary, waiting_), 0, Qt::AlignHCenter);
    } else if (status_->status != QLatin1String("done")) {
        // Reached when the reset is over without a login to follow. status_ holds a value here,
        // because over can't be true without one.
        auto* back = new QPushButton(QStringLiteral("Back to log in"), waiting_);
        back->setFlat(true);
        connect(back, &QPushButton::clicked, this, [this] { Navigator::close(this, false); });
        column->addWidget(back, 0, Qt::AlignHCenter);
    }
    // Puts the panel just above the error line, wherever that is now: with the label at index 1,
    // the panel takes 1 and the label moves to 2.
    bodyLayout()->insertWidget(bodyLayout()->indexOf(errorLabel_), waiting_);
}

}  // namespace velto
