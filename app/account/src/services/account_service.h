#pragma once
// The client of the service's device, account, password, picture, visibility and recovery
// calls. It holds one ApiClient and nothing else, so any part of the app can make one over its
// own client; the signed-in account owns the usual one and the account, profile and staff
// screens call through it. Every failure of the service client reaches the caller as an
// ApiException; nothing here catches.
//
// Calls that need the device token take it first (empty when signed out).
#include "account/src/services/account_password.h"
#include "account/src/services/device_account.h"
#include "account/src/services/past_picture.h"
#include "account/src/services/server_profile.h"
#include "account/src/services/social_login.h"
#include "account/src/services/visibility_list.h"
#include "platform/src/json.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;

struct HandleAvailability {
    bool available = false;
    std::optional<QString> error;
};

class AccountService {
public:
    static constexpr std::chrono::seconds kPictureWait{60};
    static constexpr std::chrono::seconds kUploadWait{120};

    explicit AccountService(ApiClient& api) : api_(api) {}
    ApiClient& api() const { return api_; }

    // Sign-ins and registration (no token). `platform` none is not sent.
    QCoro::Task<DeviceAccount> signIn(QString androidId, QString loginHandle, QString loginNumber,
                                      QStringList morePasswords, QString password,
                                      std::optional<QString> platform, bool takeOver);
    QCoro::Task<DeviceAccount> registerAccount(QString androidId, QString email, QString password, QString phone,
                                               std::optional<QString> platform, QString publicHandle);
    QCoro::Task<DeviceAccount> socialSignIn(QString androidId, std::optional<QString> platform, QString provider,
                                            QString token, QString email, QString password, QString phone,
                                            QString publicHandle, bool takeOver);
    QCoro::Task<DeviceAccount> keySignIn(QString androidId, std::optional<QString> platform, qint64 userId,
                                         QString userKey);

    // This device.
    QCoro::Task<> logout(QString token);
    QCoro::Task<> reportOpened(QString token);
    // The 64-character account key.
    QCoro::Task<QString> accountKey(QString token);

    // The account and its profile.
    QCoro::Task<Json> user(QString token);
    QCoro::Task<ServerProfile> profile(QString token);
    QCoro::Task<Json> updateUser(QString token, Json fields);

    // Pictures. The two reads give none when there is no such picture.
    QCoro::Task<std::optional<QByteArray>> picture(QString token, qint64 userId);
    QCoro::Task<> uploadPicture(QString token, QByteArray bytes);
    QCoro::Task<> removePicture(QString token);
    QCoro::Task<QList<PastPicture>> pastPictures(QString token);
    QCoro::Task<std::optional<QByteArray>> pastPicture(QString token, qint64 id);
    QCoro::Task<> usePastPicture(QString token, qint64 id);
    QCoro::Task<> deletePastPicture(QString token, qint64 id);

    // Who can see the picture ("picture"), last online ("lastOnline") and device online
    // ("deviceOnline").
    QCoro::Task<QMap<QString, VisibilityList>> visibilityLists(QString token);
    QCoro::Task<VisibilityList> setVisibility(QString token, QString kind, QString mode, QList<qint64> userIds);

    // Passwords.
    QCoro::Task<QList<AccountPassword>> passwords(QString token);
    QCoro::Task<bool> hasPasswords(QString token);
    QCoro::Task<AccountPassword> addPassword(QString token, std::optional<QString> hint, QString password);
    QCoro::Task<> removePassword(QString token, qint64 id, QStringList known, std::optional<QString> password);
    QCoro::Task<std::optional<AccountPassword>> setPasswordHint(QString token, qint64 id, QString hint,
                                                                std::optional<QString> password);
    QCoro::Task<std::optional<AccountPassword>> checkPassword(QString token, QString password);
    // None when the three are right for the signed-in account, else the reason code.
    QCoro::Task<std::optional<QString>> practiceLogin(QString token, QString loginHandle, QString loginNumber,
                                                      QString password);
    QCoro::Task<> deleteAccount(QString token, QString password);

    // Social logins.
    QCoro::Task<QList<SocialLogin>> socialLogins(QString token);
    QCoro::Task<LinkedSocial> linkSocial(QString token, QString provider, QString providerToken);
    QCoro::Task<> unlinkSocial(QString token, QString provider, std::optional<qint64> id);

    // Recovery and handles (no token).
    QCoro::Task<QStringList> recoveryQuestions(QString loginHandle, QString loginNumber);
    QCoro::Task<Json> recover(QStringList answers, QString loginHandle, QString loginNumber, QString password);
    QCoro::Task<HandleAvailability> handleAvailable(QString handle);

    // A DeviceAccount from a login answer; the unexpected-answer failure without both ids.
    DeviceAccount accountFrom(const Json& answer) const;

private:
    QCoro::Task<std::optional<QByteArray>> pictureAt(QString path, QString token);

    ApiClient& api_;
};

}  // namespace velto
