#include "account/src/services/velto_account.h"

#include "account/src/services/kept_json.h"
#include "account/src/services/shared_sign_in.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_text.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>

namespace velto {

VeltoAccount* VeltoAccount::hooked_ = nullptr;

namespace {

bool watchersStarted = false;

}  // namespace

VeltoAccount::VeltoAccount(Preferences& prefs, SecureStore& secure, std::unique_ptr<ApiClient> api)
    : prefs_(prefs), api_(std::move(api)), service_(*api_), store_(prefs, secure) {}

VeltoAccount::~VeltoAccount() {
    if (hooked_ == this) hooked_ = nullptr;
}

VeltoAccount& VeltoAccount::instance() {
    static VeltoAccount* shared =
        new VeltoAccount(Preferences::instance(), secureStorage(), std::make_unique<ApiClient>(ApiClient::kDefaultTimeout));
    return *shared;
}

// ---- Loading

QCoro::Task<> VeltoAccount::load() {
    auto done = load_;
    if (!done) {
        done = load_ = std::make_shared<Completion<void>>();
        runLoad(done);
    }
    auto waiting = done->wait();
    co_await waiting;
}

QCoro::Task<std::optional<DeviceAccount>> VeltoAccount::ensure() {
    co_await load();
    if (auto automatic = automaticSignIn_) {
        auto waiting = automatic->wait();
        co_await waiting;
    }
    // A copy: g++ 12 moves from a member named in co_return.
    std::optional<DeviceAccount> current = account_;
    co_return current;
}

QCoro::Task<> VeltoAccount::runLoad(std::shared_ptr<Completion<void>> done) {
    QPointer<VeltoAccount> self(this);
    co_await DeviceId::load(prefs_);
    std::optional<DeviceAccount> stored = co_await store_.read();
    if (!self) co_return;
    account_ = stored;
    ApiClient::accountId = stored ? stored->userId : 0;
    hookIntoClient();
    if (!watchersStarted) {
        watchersStarted = true;
        for (const auto& watch : hooks.watchers) watch(*this);
    }
    emit changed();
    if (signedIn()) {
        if (!account_->userKey.isEmpty()) SharedSignIn::publish(account_->userId, account_->userKey);
        else startTask(QStringLiteral("account key"), fetchKey());
        startTask(QStringLiteral("app opened"), reportOpened());
        done->complete();
        co_return;
    }
    auto automatic = automaticSignIn_ = std::make_shared<Completion<void>>();
    runAutomaticSignIn(account_, automatic);
    auto waiting = automatic->wait();
    co_await waiting;
    if (self) emit changed();
    done->complete();
}

QCoro::Task<> VeltoAccount::runAutomaticSignIn(std::optional<DeviceAccount> old,
                                               std::shared_ptr<Completion<void>> done) {
    co_await signInByItself(old);
    done->complete();
}

void VeltoAccount::hookIntoClient() {
    hooked_ = this;
    ApiClient::hooks.onUnauthorized = [](const ApiException& error, const QString& token) {
        if (hooked_) hooked_->tokenRefused(error, token);
    };
    ApiClient::hooks.onSuspended = [](const ApiException& error) {
        if (hooked_) hooked_->suspended(error);
    };
}

// Never throws: the account simply stays signed out.
QCoro::Task<> VeltoAccount::signInByItself(std::optional<DeviceAccount> old) {
    QPointer<VeltoAccount> self(this);
    if (old && old->userId > 0 && !old->userKey.isEmpty()) {
        try {
            co_await keySignIn(old->userId, old->userKey);
            co_return;
        } catch (const ApiException& error) {
            debugLine(QStringLiteral("account key: ") + error.message);
            if (self && ownerRefused(error)) {
                signInNotice_ = error.message;
                co_return;
            }
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("account key: ") + errorText(error));
        }
    }
    if (!self) co_return;
    // Another app of the suite on this device may have signed in (never on this platform).
    const auto shared = SharedSignIn::find();
    if (!shared || signedIn()) co_return;
    try {
        co_await keySignIn(shared->userId, shared->userKey);
    } catch (const ApiException& error) {
        debugLine(QStringLiteral("shared sign-in: ") + error.message);
        if (self && ownerRefused(error)) signInNotice_ = error.message;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("shared sign-in: ") + errorText(error));
    }
}

bool VeltoAccount::ownerRefused(const ApiException& error) {
    if (!error.loggedOutByOwner) return false;
    ownerLoggedOut_ = true;
    return true;
}

// ---- Adopting an account

QCoro::Task<DeviceAccount> VeltoAccount::adopt(DeviceAccount account, bool byPassword) {
    QPointer<VeltoAccount> self(this);
    co_await store_.write(account);
    if (!self) co_return account;
    if (byPassword) ++passwordSignIns_;
    if (account_ && account_->userId > 0 && account_->userId != account.userId)
        KeptJson::forgetAccount(prefs_, account_->userId);
    account_ = account;
    signInNotice_.reset();
    ownerLoggedOut_ = false;
    ApiClient::accountId = account.userId;
    emit changed();
    if (!account.userKey.isEmpty()) SharedSignIn::publish(account.userId, account.userKey);
    else startTask(QStringLiteral("account key"), fetchKey());
    co_return account;
}

QCoro::Task<> VeltoAccount::fetchKey() {
    if (!signedIn()) co_return;
    QPointer<VeltoAccount> self(this);
    const DeviceAccount current = *account_;
    try {
        const QString key = co_await service_.accountKey(current.deviceToken);
        if (!self || account_ != current) co_return;
        const DeviceAccount keyed = current.withUserKey(key);
        account_ = keyed;
        co_await store_.write(keyed);
        if (!self) co_return;
        emit changed();
        SharedSignIn::publish(keyed.userId, key);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("account key: ") + errorText(error));
    }
}

QCoro::Task<> VeltoAccount::reportOpened() {
    // Which apps are the default phone and SMS apps would be asked first; this platform has
    // no such apps to name.
    if (!signedIn()) co_return;
    try {
        co_await service_.reportOpened(account_->deviceToken);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("app opened: ") + errorText(error));
    }
}

// ---- Logging out

QCoro::Task<> VeltoAccount::logOut(bool forget, bool tellServer) {
    QPointer<VeltoAccount> self(this);
    const QString token = tellServer ? deviceToken() : QString();
    const std::optional<qint64> id = account_ ? std::optional<qint64>(account_->userId) : std::nullopt;
    if (forget) SharedSignIn::clear(id);
    account_.reset();
    signInNotice_.reset();
    emit changed();
    if (!self) co_return;
    if (id) KeptJson::forgetAccount(prefs_, *id);
    co_await store_.clear();
    if (!self) co_return;
    if (!token.isEmpty()) {
        try {
            co_await service_.logout(token);
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("log out: ") + errorText(error));
        }
    }
    // The log-out call above still carried the old id. An account adopted meanwhile keeps its.
    if (self && !account_) ApiClient::accountId = 0;
}

QCoro::Task<> VeltoAccount::deleteAccount(std::optional<QString> password) {
    const QString token = deviceToken();
    // Only the service's yes counts: a refused token says nothing about the account being gone.
    co_await service_.deleteAccount(token, password.value_or(QString()));
    co_await logOut(true, false);
}

// The token is named first: g++ 12 destroys a conditional's temporary inside co_await twice.
QCoro::Task<bool> VeltoAccount::hasPasswords() {
    const QString token = deviceToken();
    co_return co_await service_.hasPasswords(token);
}

QCoro::Task<std::optional<QString>> VeltoAccount::practiceLogin(QString loginHandle, QString loginNumber,
                                                                QString password) {
    const QString token = deviceToken();
    co_return co_await service_.practiceLogin(token, loginHandle, loginNumber, password);
}

// ---- Refused tokens and suspension

void VeltoAccount::tokenRefused(const ApiException& error, const QString& token) {
    // A refusal of an older token (or of the log-out call of a recovery) changes nothing.
    if (!isTokenRefused(error) || token.isEmpty() || !account_ || token != account_->deviceToken) return;
    startTask(QStringLiteral("token refused"), recoverFromBadToken());
}

QCoro::Task<> VeltoAccount::recoverFromBadToken() {
    auto running = recovery_;
    if (!running) {
        running = recovery_ = std::make_shared<Completion<void>>();
        runRecovery(running);
    }
    auto waiting = running->wait();
    co_await waiting;
}

QCoro::Task<> VeltoAccount::runRecovery(std::shared_ptr<Completion<void>> done) {
    QPointer<VeltoAccount> self(this);
    try {
        co_await recover();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("token refused: ") + errorText(error));
    }
    if (self) {
        if (recovery_ == done) recovery_.reset();
        emit changed();
    }
    done->complete();
}

QCoro::Task<> VeltoAccount::recover() {
    const std::optional<DeviceAccount> old = account_;
    if (!old || old->deviceToken.isEmpty()) co_return;
    QPointer<VeltoAccount> self(this);
    debugLine(QStringLiteral("token refused: logging out, then signing in again"));
    co_await logOut(false);
    if (!self) co_return;
    co_await signInByItself(old);
}

void VeltoAccount::suspended(const ApiException& error) {
    const QDateTime now = Clock::nowLocal();
    if (lastSuspensionNotice_ && lastSuspensionNotice_->msecsTo(now) < qint64(kSuspensionNoticeEvery.count()) * 1000)
        return;
    if (!hooks.banner) return;
    std::optional<BannerAction> action;
    if (signedIn()) {
        QPointer<VeltoAccount> self(this);
        action = BannerAction{QStringLiteral("Log out"), [self] {
                                  if (self) startTask(QStringLiteral("log out"), self->logOut());
                              }};
    }
    if (hooks.banner->showSticky(error.message, action)) lastSuspensionNotice_ = now;
}

// ---- Small readers

std::optional<QString> VeltoAccount::needsSignUp(const ApiException& error) {
    if (error.status != 404 || !json::flag(error.data, "needsSignUp")) return std::nullopt;
    return json::optionalText(error.data, "email").value_or(QString());
}

bool VeltoAccount::isDeviceTaken(const std::exception& error) {
    const auto* api = dynamic_cast<const ApiException*>(&error);
    return api && api->status == 409 && api->message == QLatin1String("this device is registered to another user");
}

bool VeltoAccount::isTokenRefused(const ApiException& error) {
    return error.status == 401 && error.message.toLower().startsWith(QLatin1String("sign in first"));
}

void VeltoAccount::logInFailed(const QString& text) {
    if (!hooks.onLogInFailed) return;
    try {
        hooks.onLogInFailed(text);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("log-in failed hook: ") + errorText(error));
    }
}

}  // namespace velto
