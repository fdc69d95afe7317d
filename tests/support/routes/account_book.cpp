#include "routes/account_book.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>

namespace velto {

namespace {

QHash<const TestService*, std::weak_ptr<AccountBook>>& booksByService() {
    static QHash<const TestService*, std::weak_ptr<AccountBook>> books;
    return books;
}

}  // namespace

void AccountBook::attach(const TestService& service, std::shared_ptr<AccountBook> book) {
    booksByService().insert(&service, book);
}

std::shared_ptr<AccountBook> AccountBook::of(const TestService& service) {
    return booksByService().value(&service).lock();
}

BookAccount& AccountBook::create() {
    BookAccount account;
    account.userId = nextId_++;
    // The login number is the user id, as the app tells a new member.
    account.loginNumber = QString::number(account.userId);
    account.userKey = newKey();
    return accounts_.insert(account.userId, account).value();
}

BookAccount* AccountBook::byId(qint64 userId) {
    auto found = accounts_.find(userId);
    return found == accounts_.end() ? nullptr : &found.value();
}

BookAccount* AccountBook::byLogin(const QString& handle, const QString& number) {
    if (handle.isEmpty() && number.isEmpty()) return nullptr;
    for (BookAccount& account : accounts_) {
        const bool handleFits = handle.isEmpty() || account.handle.compare(handle, Qt::CaseInsensitive) == 0;
        const bool numberFits = number.isEmpty() || account.loginNumber == number;
        if (handleFits && numberFits) return &account;
    }
    return nullptr;
}

BookAccount* AccountBook::byHandle(const QString& handle) {
    for (BookAccount& account : accounts_) {
        if (!account.handle.isEmpty() && account.handle.compare(handle, Qt::CaseInsensitive) == 0) return &account;
    }
    return nullptr;
}

BookAccount* AccountBook::holderOf(const QString& androidId) {
    for (BookAccount& account : accounts_) {
        for (const BookDevice& device : account.devices) {
            if (device.androidId == androidId) return &account;
        }
    }
    return nullptr;
}

void AccountBook::remove(qint64 userId) {
    if (BookAccount* account = byId(userId)) revokeAll(*account);
    accounts_.remove(userId);
}

const BookDevice& AccountBook::signInDevice(BookAccount& account, const QString& androidId) {
    BookDevice* device = nullptr;
    for (BookDevice& known : account.devices) {
        if (known.androidId == androidId) device = &known;
    }
    if (!device) {
        // Device ids are unique across the whole service, as sealed texts name devices by id alone.
        account.devices.append(BookDevice{nextDeviceNumber_++, androidId, {}, false});
        device = &account.devices.last();
    }
    if (!device->token.isEmpty()) registry_.remove(device->token);
    device->token = QStringLiteral("t%1.%2.").arg(account.userId).arg(device->number) + newKey().left(32);
    device->loggedOutByOwner = false;
    registry_.add(ServiceDevice{device->token, account.userId, QString::number(device->number)});
    return *device;
}

void AccountBook::revoke(BookAccount& account, const QString& token) {
    for (BookDevice& device : account.devices) {
        if (device.token == token) device.token.clear();
    }
    registry_.remove(token);
}

void AccountBook::revokeAll(BookAccount& account) {
    for (BookDevice& device : account.devices) {
        if (!device.token.isEmpty()) registry_.remove(device.token);
        device.token.clear();
    }
}

void AccountBook::forgetDevice(BookAccount& account, const QString& androidId) {
    for (qsizetype i = account.devices.size() - 1; i >= 0; --i) {
        if (account.devices[i].androidId != androidId) continue;
        if (!account.devices[i].token.isEmpty()) registry_.remove(account.devices[i].token);
        account.devices.removeAt(i);
    }
}

Json AccountBook::loginAnswer(const BookAccount& account, const BookDevice& device) {
    return Json{{"userId", account.userId},
                {"deviceId", device.number},
                {"deviceToken", device.token.toStdString()},
                {"userKey", account.userKey.toStdString()},
                {"loginNumber", account.loginNumber.toStdString()}};
}

Json AccountBook::passwordJson(const BookPassword& password) {
    return Json{{"id", password.id},
                {"hint", password.hint.isEmpty() ? Json() : Json(password.hint.toStdString())},
                {"createdAt", password.createdAt.toStdString()},
                {"createdIp", "127.0.0.1"}};
}

QString AccountBook::newKey() {
    QString key;
    for (int i = 0; i < 64; ++i) key += QString::number(QRandomGenerator::global()->bounded(16), 16);
    return key;
}

QString AccountBook::nowText() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

}  // namespace velto
