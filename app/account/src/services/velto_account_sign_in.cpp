// The sign-in and sign-up operations of VeltoAccount: each calls the service and adopts the
// account it answers.
#include "account/src/services/velto_account.h"

#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"

namespace velto {

namespace {

std::optional<QString> platformName() {
    return DeviceId::hooks.platform.isEmpty() ? std::nullopt : std::optional<QString>(DeviceId::hooks.platform);
}

}  // namespace

QCoro::Task<DeviceAccount> VeltoAccount::signIn(QString loginHandle, QString loginNumber, QString password,
                                                QStringList morePasswords, bool takeOver) {
    const DeviceAccount account = co_await service_.signIn(DeviceId::serverKey(), loginHandle, loginNumber,
                                                           morePasswords, password, platformName(), takeOver);
    co_return co_await adopt(account, true);
}

QCoro::Task<DeviceAccount> VeltoAccount::signUp(QString email, QString name, QString password, QString phone,
                                                QString handle) {
    const DeviceAccount account =
        co_await service_.registerAccount(DeviceId::serverKey(), email, password, phone, platformName(), handle);
    const DeviceAccount adopted = co_await adopt(account, true);
    co_await nameNewAccount(adopted, name);
    co_return adopted;
}

QCoro::Task<DeviceAccount> VeltoAccount::socialSignIn(QString provider, QString token, bool takeOver) {
    const DeviceAccount account = co_await service_.socialSignIn(DeviceId::serverKey(), platformName(), provider,
                                                                 token, {}, {}, {}, {}, takeOver);
    co_return co_await adopt(account);
}

QCoro::Task<DeviceAccount> VeltoAccount::socialSignUp(QString email, QString name, QString password, QString phone,
                                                      QString provider, QString handle, QString token) {
    const DeviceAccount account = co_await service_.socialSignIn(DeviceId::serverKey(), platformName(), provider,
                                                                 token, email, password, phone, handle, false);
    const DeviceAccount adopted = co_await adopt(account, !password.isEmpty());
    co_await nameNewAccount(adopted, name);
    co_return adopted;
}

QCoro::Task<DeviceAccount> VeltoAccount::keySignIn(qint64 userId, QString userKey) {
    const DeviceAccount account =
        co_await service_.keySignIn(DeviceId::serverKey(), platformName(), userId, userKey.trimmed().toLower());
    co_return co_await adopt(account);
}

// The public nickname of a new account; the account stands without it, so a failure is
// dropped quietly.
QCoro::Task<> VeltoAccount::nameNewAccount(DeviceAccount account, QString name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) co_return;
    try {
        const Json fields{{"public_nickname", json::fromText(trimmed)}};
        co_await service_.updateUser(account.deviceToken, fields);
    } catch (...) {
    }
}

}  // namespace velto
