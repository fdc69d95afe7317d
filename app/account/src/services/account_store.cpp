#include "account/src/services/account_store.h"

#include "platform/src/preferences.h"
#include "platform/src/secure_text.h"
#include "toolkit_core/src/debug_line.h"

namespace velto {

AccountStore::AccountStore(Preferences& prefs, SecureStore& secure) : prefs_(prefs), secure_(secure) {}

QCoro::Task<QString> AccountStore::readSecret(QString key, QString area) {
    try {
        // The secure store gives up on its own after 3 s; secureText then reads as nothing.
        auto reading = secureText(secure_, key);
        co_return (co_await reading).value_or(QString());
    } catch (const std::exception& error) {
        debugLine(area + errorText(error));
        co_return QString();
    }
}

QCoro::Task<std::optional<DeviceAccount>> AccountStore::read() {
    const auto userId = prefs_.getInt(QLatin1String(kUserIdKey));
    const auto deviceId = prefs_.getInt(QLatin1String(kDeviceIdKey));
    if (!userId || !deviceId) co_return std::nullopt;
    DeviceAccount account{*userId, *deviceId, {}, {}};
    account.deviceToken = co_await readSecret(QLatin1String(kTokenKey), QStringLiteral("account token: "));
    account.userKey = co_await readSecret(QLatin1String(kUserKeyKey), QStringLiteral("account store: "));
    co_return account;
}

QCoro::Task<> AccountStore::write(DeviceAccount account) {
    const bool stored = prefs_.setInt(QLatin1String(kUserIdKey), account.userId) &&
                        prefs_.setInt(QLatin1String(kDeviceIdKey), account.deviceId) &&
                        prefs_.remove(QLatin1String(kOldUsernameKey));
    if (!stored) {
        debugLine(QStringLiteral("account store: the preferences could not be written"));
        co_return;
    }
    if (!account.deviceToken.isEmpty()) {
        try {
            auto writing = secureWrite(secure_, QLatin1String(kTokenKey), account.deviceToken);
            co_await writing;
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("account token: ") + errorText(error));
        }
    }
    if (!account.userKey.isEmpty()) {
        try {
            auto writing = secureWrite(secure_, QLatin1String(kUserKeyKey), account.userKey);
            co_await writing;
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("account store: ") + errorText(error));
        }
    }
}

QCoro::Task<> AccountStore::clear() {
    for (const char* key : {kUserIdKey, kDeviceIdKey, kOldUsernameKey}) {
        if (!prefs_.remove(QLatin1String(key)))
            debugLine(QStringLiteral("account store: could not remove %1").arg(QLatin1String(key)));
    }
    for (const char* key : {kTokenKey, kUserKeyKey}) {
        try {
            auto removing = secure_.remove(QLatin1String(key));
            co_await removing;
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("account store: ") + errorText(error));
        }
    }
}

std::optional<QString> AccountStore::readNickname() const {
    const auto nickname = prefs_.getText(QLatin1String(kNicknameKey));
    if (!nickname || nickname->trimmed().isEmpty()) return std::nullopt;
    return nickname;
}

}  // namespace velto
