/*
 * Asks the service whether a login practice is due and turns the answer into a sticky banner. The
 * timer, a resume, a newly signed-in account and the end of a practice all run check(), which
 * stores the answer in due_ and then shows or hides the banner. The banner's action runs
 * practise(), which opens the page and checks again to see whether the practice counted. The
 * service call and the page are awaited through guarded(), so the code after them can use this
 * object.
 */
#include "account/src/services/login_practice.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

const QString LoginPractice::kWelcomeName = QStringLiteral("velto_account.welcome_name");

namespace {

const QString kAgain = QStringLiteral("It's time to practice logging in again.");
const QString kWellDone = QStringLiteral("Well done: you can log in with your login number, login handle and password.");

}  // namespace

ValueNotifier<bool>& LoginPractice::passed() {
    static ValueNotifier<bool>* shared = new ValueNotifier<bool>(false);
    return *shared;
}

LoginPractice::LoginPractice(VeltoAccount& account, Preferences& prefs, AppLifecycle& lifecycle)
    : account_(account), prefs_(prefs), lifecycle_(lifecycle) {}

LoginPractice& LoginPractice::instance() {
    static LoginPractice* shared = new LoginPractice(VeltoAccount::instance(), Preferences::instance(), AppLifecycle::instance());
    return *shared;
}

void LoginPractice::start() {
    if (started_) return;
    started_ = true;
    lifecycle_.addListener(this, [this](AppLifecycleState state) { lifecycleChanged(state); });
    connect(&account_, &VeltoAccount::changed, this, &LoginPractice::accountChanged);
    // Noted at the start so that a later change signal for the same account starts no further
    // check.
    watchedId_ = account_.account() ? account_.account()->userId : 0;
    timer_ = Timer::periodic(kCheckEvery, [this] { startTask(QStringLiteral("login practice"), check()); }, this);
    startTask(QStringLiteral("login practice"), check());
}

void LoginPractice::lifecycleChanged(AppLifecycleState state) {
    if (state == AppLifecycleState::resumed) startTask(QStringLiteral("login practice"), check());
}

void LoginPractice::accountChanged() {
    const qint64 id = account_.signedIn() ? account_.account()->userId : 0;
    if (id == watchedId_) return;
    watchedId_ = id;
    if (id != 0) startTask(QStringLiteral("login practice"), check());
    else hide();
}

QString LoginPractice::bannerText(const Json& answer) const {
    const Json* lastSignIn = json::member(answer, "lastSignInAt");
    // A member counts as brand new when lastSignInAt is missing or null and practised is not set.
    // With the kept name "Sky" and user id 7 the text opens "Welcome, Sky! Your login number is
    // #7"; without a name it opens "Welcome!". The id is read from the account, so someone must be
    // signed in.
    const bool welcomeCase = (!lastSignIn || lastSignIn->is_null()) && !json::flag(answer, "practised");
    if (!welcomeCase) return kAgain;
    const QString name = prefs_.getText(kWelcomeName).value_or(QString());
    const QString greeting = name.isEmpty() ? QStringLiteral("Welcome!") : QStringLiteral("Welcome, ") + name + QStringLiteral("!");
    return greeting + QStringLiteral(" Your login number is #") + QString::number(account_.account()->userId) +
           QStringLiteral(": keep it to yourself. Give out a public pin instead. Practice logging in, so you know you can.");
}

QCoro::Task<> LoginPractice::check() {
    if (checking_ || !account_.signedIn()) co_return;
    checking_ = true;
    try {
        ApiClient::GetOptions options;
        options.token = account_.account()->deviceToken;
        auto reading = guarded(this, account_.api().get(QStringLiteral("/api/user/login-practice"), options));
        const Json answer = co_await reading;
        // The member may have signed out during the request, and bannerText() needs the account. A
        // failed request skips this block, so due_ and the banner stay as they were.
        if (account_.signedIn()) {
            due_ = json::flag(answer, "due");
            if (due_) show(bannerText(answer));
            else hide();
        }
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("login practice: ") + QString::fromUtf8(error.what()));
    }
    checking_ = false;
}

void LoginPractice::show(const QString& text) {
    VeltoAccount::Banner* banner = VeltoAccount::hooks.banner;
    // While the same text is still up, the periodic check leaves the banner alone instead of
    // posting it again.
    if (!banner || banner->showing(text)) return;
    const VeltoAccount::BannerAction action{QStringLiteral("Practice Logging In"), guardedCallback(this, [this] {
                                                startTask(QStringLiteral("login practice"), practise());
                                            })};
    // Remembered only when the banner took the text, so hide() has nothing to take down after a
    // refusal.
    if (banner->showSticky(text, action)) shownText_ = text;
}

void LoginPractice::hide() {
    if (!shownText_) return;
    if (VeltoAccount::hooks.banner) VeltoAccount::hooks.banner->hide(*shownText_);
    shownText_.reset();
}

QCoro::Task<> LoginPractice::practise() {
    if (!hooks.openPracticePage) co_return;
    auto opening = guarded(this, hooks.openPracticePage());
    const bool opened = co_await opening;
    if (!opened) co_return;
    // Only a change from due to not due earns the praise. If the check fails or is skipped, due_
    // stays true and the method ends without it.
    const bool wasDue = due_;
    // check() awaits only through guarded(): past it, this is still here.
    co_await check();
    if (!wasDue || due_) co_return;
    prefs_.remove(kWelcomeName);
    if (VeltoAccount::hooks.banner) VeltoAccount::hooks.banner->showPassing(kWellDone);
}

QCoro::Task<> LoginPractice::welcome(QString name) {
    // Stored first because the check below reads the name for its greeting.
    prefs_.setText(kWelcomeName, name);
    co_await check();
}

}  // namespace velto
