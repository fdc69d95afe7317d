#pragma once
// The persistent copy of this device's account: the two ids in the preferences, the device
// token and the account key in secure storage (never in the preferences, never in a debug
// line). The signed-in account keeps one; code that answers background pushes may make its
// own. Nothing here throws: a broken store reads as no account or no token, and every failure
// is one debug line.
#include "account/src/services/device_account.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;
class SecureStore;

class AccountStore {
public:
    static constexpr const char* kUserIdKey = "account_user_id";
    static constexpr const char* kDeviceIdKey = "account_device_id";
    static constexpr const char* kOldUsernameKey = "account_username";
    static constexpr const char* kNicknameKey = "account_nickname";
    static constexpr const char* kTokenKey = "account_device_token";
    static constexpr const char* kUserKeyKey = "account_user_key";

    AccountStore(Preferences& prefs, SecureStore& secure);

    // None when either id is missing. A token or key that cannot be read within the secure
    // store's 3 s comes back empty, so the rest of the account survives a locked keychain.
    QCoro::Task<std::optional<DeviceAccount>> read();
    // An empty token or key is not written: the value stored before stays.
    QCoro::Task<> write(DeviceAccount account);
    QCoro::Task<> clear();
    std::optional<QString> readNickname() const;

private:
    QCoro::Task<QString> readSecret(QString key, QString area);

    Preferences& prefs_;
    SecureStore& secure_;
};

}  // namespace velto
