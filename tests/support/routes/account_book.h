#pragma once
// The test service's accounts, in memory: members with their login handle and number,
// passwords, 64-character account key, profile, pictures, visibility lists and recovery
// questions, and each account's devices with their bearer tokens (kept in the service's device
// registry, so every route can check them). The account routes read and change it.
#include "device_registry.h"
#include "platform/src/json.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace velto {

struct BookPassword {
    qint64 id = 0;
    QString password;
    QString hint;
    QString createdAt;
};

struct BookDevice {
    qint64 number = 0;
    QString androidId;
    QString token;  // empty once logged out
    bool loggedOutByOwner = false;
};

struct BookPicture {
    qint64 id = 0;
    QByteArray bytes;
    QString savedAt;
};

struct BookAccount {
    qint64 userId = 0;
    QString loginNumber;
    QString handle;
    QString email;
    QString phone;
    QString userKey;
    Json profile = Json::object();  // public_nickname and the other profile fields
    QList<BookPassword> passwords;
    int newDevicePasswords = 1;      // how many passwords a device new to the account must give
    int wrongTries = 0;
    QList<BookDevice> devices;
    std::optional<qint64> currentPicture;
    QList<BookPicture> pictures;
    QMap<QString, Json> visibility;  // kind -> {"mode", "only", "except"}
    QList<QPair<QString, QString>> recovery;  // question, answer
};

class TestService;

class AccountBook {
public:
    // The book the account routes of `service` keep, for the routes of other features.
    static void attach(const TestService& service, std::shared_ptr<AccountBook> book);
    static std::shared_ptr<AccountBook> of(const TestService& service);

    static constexpr int kWrongTriesBeforeLockout = 5;
    static constexpr int kLockoutSeconds = 300;

    explicit AccountBook(DeviceRegistry& devices) : registry_(devices) {}

    BookAccount& create();
    BookAccount* byId(qint64 userId);
    BookAccount* byLogin(const QString& handle, const QString& number);
    BookAccount* byHandle(const QString& handle);
    // The account that holds a device of that android id.
    BookAccount* holderOf(const QString& androidId);
    void remove(qint64 userId);

    // A fresh token for the device of that android id (a new device gets the service's next
    // device number).
    const BookDevice& signInDevice(BookAccount& account, const QString& androidId);
    // Refuses the device's token from now on; its number stays with the account.
    void revoke(BookAccount& account, const QString& token);
    void revokeAll(BookAccount& account);
    void forgetDevice(BookAccount& account, const QString& androidId);

    // {"userId", "deviceId", "deviceToken", "userKey"} of a signed-in device.
    static Json loginAnswer(const BookAccount& account, const BookDevice& device);
    static Json passwordJson(const BookPassword& password);
    static QString newKey();
    static QString nowText();

    // Everything the book holds, and the same read back (tokens stay in the device registry).
    Json toJson() const;
    void load(const Json& kept);

private:
    DeviceRegistry& registry_;
    QMap<qint64, BookAccount> accounts_;
    qint64 nextId_ = 1;
    qint64 nextDeviceNumber_ = 1;
};

}  // namespace velto

#include <memory>

namespace velto {

class TestService;

// The routes of the signed-in member's own account (account_user_routes.cpp).
void addAccountUserRoutes(TestService& service, std::shared_ptr<AccountBook> book);

}  // namespace velto
