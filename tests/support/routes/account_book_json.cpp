// The account book as JSON, so that a kept test service finds its accounts again.
#include "routes/account_book.h"

namespace velto {

namespace {

std::string text(const QString& value) { return value.toStdString(); }

Json accountJson(const BookAccount& account) {
    Json passwords = Json::array();
    for (const BookPassword& p : account.passwords)
        passwords.push_back(Json{{"id", p.id}, {"password", text(p.password)}, {"hint", text(p.hint)},
                                 {"createdAt", text(p.createdAt)}});
    Json devices = Json::array();
    for (const BookDevice& d : account.devices)
        devices.push_back(Json{{"number", d.number}, {"androidId", text(d.androidId)}, {"token", text(d.token)},
                               {"loggedOutByOwner", d.loggedOutByOwner}});
    Json pictures = Json::array();
    for (const BookPicture& p : account.pictures)
        pictures.push_back(Json{{"id", p.id}, {"bytes", p.bytes.toBase64().toStdString()}, {"savedAt", text(p.savedAt)}});
    Json visibility = Json::object();
    for (auto it = account.visibility.cbegin(); it != account.visibility.cend(); ++it)
        visibility[text(it.key())] = it.value();
    Json recovery = Json::array();
    for (const auto& [question, answer] : account.recovery) recovery.push_back(Json::array({text(question), text(answer)}));
    return Json{{"userId", account.userId},
                {"loginNumber", text(account.loginNumber)},
                {"handle", text(account.handle)},
                {"email", text(account.email)},
                {"phone", text(account.phone)},
                {"userKey", text(account.userKey)},
                {"profile", account.profile},
                {"passwords", passwords},
                {"newDevicePasswords", account.newDevicePasswords},
                {"wrongTries", account.wrongTries},
                {"devices", devices},
                {"currentPicture", account.currentPicture ? Json(*account.currentPicture) : Json(nullptr)},
                {"pictures", pictures},
                {"visibility", visibility},
                {"recovery", recovery}};
}

BookAccount accountFrom(const Json& value) {
    BookAccount account;
    account.userId = json::integerOr(value, "userId");
    account.loginNumber = json::text(value, "loginNumber");
    account.handle = json::text(value, "handle");
    account.email = json::text(value, "email");
    account.phone = json::text(value, "phone");
    account.userKey = json::text(value, "userKey");
    if (const Json* profile = json::member(value, "profile"); profile && profile->is_object()) account.profile = *profile;
    for (const Json& p : json::list(value, "passwords").value_or(Json::array()))
        account.passwords.append(BookPassword{json::integerOr(p, "id"), json::text(p, "password"), json::text(p, "hint"),
                                              json::text(p, "createdAt")});
    account.newDevicePasswords = int(json::integerOr(value, "newDevicePasswords", 1));
    account.wrongTries = int(json::integerOr(value, "wrongTries"));
    for (const Json& d : json::list(value, "devices").value_or(Json::array()))
        account.devices.append(BookDevice{json::integerOr(d, "number"), json::text(d, "androidId"), json::text(d, "token"),
                                          json::flag(d, "loggedOutByOwner")});
    account.currentPicture = json::integer(value, "currentPicture");
    for (const Json& p : json::list(value, "pictures").value_or(Json::array()))
        account.pictures.append(BookPicture{json::integerOr(p, "id"),
                                            QByteArray::fromBase64(json::text(p, "bytes").toLatin1()),
                                            json::text(p, "savedAt")});
    if (auto visibility = json::object(value, "visibility"))
        for (auto it = visibility->begin(); it != visibility->end(); ++it)
            account.visibility.insert(QString::fromStdString(it.key()), it.value());
    for (const Json& pair : json::list(value, "recovery").value_or(Json::array()))
        if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
            account.recovery.append({QString::fromStdString(pair[0].get<std::string>()),
                                     QString::fromStdString(pair[1].get<std::string>())});
    return account;
}

}  // namespace

Json AccountBook::toJson() const {
    Json accounts = Json::array();
    for (const BookAccount& account : accounts_) accounts.push_back(accountJson(account));
    return Json{{"accounts", accounts}, {"nextId", nextId_}, {"nextDeviceNumber", nextDeviceNumber_}};
}

void AccountBook::load(const Json& kept) {
    accounts_.clear();
    for (const Json& value : json::list(kept, "accounts").value_or(Json::array())) {
        BookAccount account = accountFrom(value);
        if (account.userId > 0) accounts_.insert(account.userId, account);
    }
    nextId_ = json::integerOr(kept, "nextId", 1);
    nextDeviceNumber_ = json::integerOr(kept, "nextDeviceNumber", 1);
}

}  // namespace velto
