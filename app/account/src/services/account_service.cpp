#include "account/src/services/account_service.h"

#include "account/src/services/social_provider.h"
#include "api_client/src/api_client.h"
#include "toolkit_core/src/clock.h"

#include <QUrl>

namespace velto {

namespace {

// Where the device is; this platform has no position source, so nothing is added.
void addHere(Json&) {}

void addIfFilled(Json& body, const char* key, const std::optional<QString>& value) {
    if (ApiClient::filled(value)) body[key] = json::fromText(*value);
}

ApiPostOptions withToken(const QString& token) {
    ApiPostOptions options;
    options.token = token;
    return options;
}

ApiGetOptions getWith(const QString& token) {
    ApiGetOptions options;
    options.token = token;
    return options;
}

ApiSendEmptyOptions emptyWith(Json body) {
    ApiSendEmptyOptions options;
    options.body = std::move(body);
    return options;
}

void addAppleCode(Json& body, const QString& provider, const QString& token) {
    const QMap<QString, QString> code = AppleToken::codeFor(provider, token);
    for (auto it = code.cbegin(); it != code.cend(); ++it) body[it.key().toStdString()] = json::fromText(it.value());
}

Json textList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts) list.push_back(json::fromText(text));
    return list;
}

}  // namespace

DeviceAccount AccountService::accountFrom(const Json& answer) const {
    const auto userId = ApiClient::asInt(json::member(answer, "userId"));
    const auto deviceId = ApiClient::asInt(json::member(answer, "deviceId"));
    if (!userId || !deviceId) throw api_.unexpected();
    return DeviceAccount{*userId, *deviceId, json::text(answer, "deviceToken"), json::text(answer, "userKey")};
}

QCoro::Task<DeviceAccount> AccountService::signIn(QString androidId, QString loginHandle, QString loginNumber,
                                                  QStringList morePasswords, QString password,
                                                  std::optional<QString> platform, bool takeOver) {
    Json body{{"androidId", json::fromText(androidId)}};
    addHere(body);
    body["loginNumber"] = json::fromText(loginNumber.trimmed());
    body["loginHandle"] = json::fromText(loginHandle.trimmed());
    body["password"] = json::fromText(password);
    if (!morePasswords.isEmpty()) body["morePasswords"] = textList(morePasswords);
    addIfFilled(body, "platform", platform);
    if (takeOver) body["takeOver"] = true;
    const Json answer = co_await api_.post(QStringLiteral("/api/device/signin"), body);
    co_return accountFrom(answer);
}

QCoro::Task<DeviceAccount> AccountService::registerAccount(QString androidId, QString email, QString password,
                                                           QString phone, std::optional<QString> platform,
                                                           QString publicHandle) {
    Json body{{"androidId", json::fromText(androidId)}};
    addHere(body);
    addIfFilled(body, "publicHandle", publicHandle);
    addIfFilled(body, "platform", platform);
    addIfFilled(body, "email", email);
    addIfFilled(body, "phone", phone);
    addIfFilled(body, "password", password);
    const Json answer = co_await api_.post(QStringLiteral("/api/device/register"), body);
    co_return accountFrom(answer);
}

QCoro::Task<DeviceAccount> AccountService::socialSignIn(QString androidId, std::optional<QString> platform,
                                                        QString provider, QString token, QString email,
                                                        QString password, QString phone, QString publicHandle,
                                                        bool takeOver) {
    Json body{{"provider", json::fromText(provider)}, {"token", json::fromText(token)}};
    addAppleCode(body, provider, token);
    body["androidId"] = json::fromText(androidId);
    addHere(body);
    addIfFilled(body, "platform", platform);
    if (takeOver) body["takeOver"] = true;
    addIfFilled(body, "publicHandle", publicHandle);
    addIfFilled(body, "email", email);
    addIfFilled(body, "password", password);
    addIfFilled(body, "phone", phone);
    const Json answer = co_await api_.post(QStringLiteral("/api/device/social"), body);
    co_return accountFrom(answer);
}

QCoro::Task<DeviceAccount> AccountService::keySignIn(QString androidId, std::optional<QString> platform,
                                                     qint64 userId, QString userKey) {
    Json body{{"androidId", json::fromText(androidId)}};
    addHere(body);
    body["userId"] = userId;
    body["userKey"] = json::fromText(userKey);
    addIfFilled(body, "platform", platform);
    const Json answer = co_await api_.post(QStringLiteral("/api/device/keysignin"), body);
    co_return accountFrom(answer);
}

QCoro::Task<> AccountService::logout(QString token) {
    co_await api_.sendEmpty(QStringLiteral("POST"), QStringLiteral("/api/device/logout"), token);
}

QCoro::Task<> AccountService::reportOpened(QString token) {
    Json here = Json::object();
    addHere(here);
    co_await api_.sendEmpty(QStringLiteral("POST"), QStringLiteral("/api/device/opened"), token, emptyWith(here));
}

QCoro::Task<QString> AccountService::accountKey(QString token) {
    const Json answer = co_await api_.get(QStringLiteral("/api/user/key"), getWith(token));
    const auto key = json::optionalText(answer, "userKey");
    if (!key || key->size() != 64) throw api_.unexpected();
    co_return *key;
}

QCoro::Task<Json> AccountService::user(QString token) {
    co_return co_await api_.get(QStringLiteral("/api/user"), getWith(token));
}

QCoro::Task<ServerProfile> AccountService::profile(QString token) {
    const Json answer = co_await api_.get(QStringLiteral("/api/user"), getWith(token));
    co_return ServerProfile::fromJson(answer);
}

QCoro::Task<Json> AccountService::updateUser(QString token, Json fields) {
    co_return co_await api_.send(QStringLiteral("PATCH"), QStringLiteral("/api/user"), fields, token);
}

QCoro::Task<QList<AccountPassword>> AccountService::passwords(QString token) {
    const Json answer = co_await api_.get(QStringLiteral("/api/user/passwords"), getWith(token));
    const Json* list = json::member(answer, "passwords");
    co_return list ? AccountPassword::listFrom(*list) : QList<AccountPassword>();
}

QCoro::Task<bool> AccountService::hasPasswords(QString token) {
    const Json answer = co_await api_.get(QStringLiteral("/api/user/passwords"), getWith(token));
    const Json* list = json::member(answer, "passwords");
    co_return list && list->is_array() && !list->empty();
}

QCoro::Task<AccountPassword> AccountService::addPassword(QString token, std::optional<QString> hint,
                                                         QString password) {
    const Json body{{"password", json::fromText(password)},
                    {"hint", ApiClient::filled(hint) ? json::fromText(*hint) : Json()}};
    const Json answer = co_await api_.post(QStringLiteral("/api/user/passwords"), body, withToken(token));
    if (auto added = AccountPassword::fromJson(answer)) co_return *added;
    AccountPassword local;
    local.hint = hint;
    local.createdAt = Clock::nowLocal();
    co_return local;
}

QCoro::Task<> AccountService::removePassword(QString token, qint64 id, QStringList known,
                                             std::optional<QString> password) {
    const Json body = password ? Json{{"password", json::fromText(*password)}} : Json{{"known", textList(known)}};
    co_await api_.sendEmpty(QStringLiteral("DELETE"), QStringLiteral("/api/user/passwords/%1").arg(id), token,
                            emptyWith(body));
}

QCoro::Task<std::optional<AccountPassword>> AccountService::setPasswordHint(QString token, qint64 id, QString hint,
                                                                            std::optional<QString> password) {
    const QString trimmed = hint.trimmed();
    const Json body{{"password", password ? json::fromText(*password) : Json()},
                    {"hint", trimmed.isEmpty() ? Json() : json::fromText(trimmed)}};
    const Json answer =
        co_await api_.send(QStringLiteral("PATCH"), QStringLiteral("/api/user/passwords/%1").arg(id), body, token);
    co_return AccountPassword::fromJson(answer);
}

QCoro::Task<std::optional<AccountPassword>> AccountService::checkPassword(QString token, QString password) {
    const Json body{{"password", json::fromText(password)}};
    const Json answer = co_await api_.post(QStringLiteral("/api/user/passwords/check"), body, withToken(token));
    if (!json::flag(answer, "match")) co_return std::nullopt;
    co_return AccountPassword::fromJson(answer);
}

QCoro::Task<std::optional<QString>> AccountService::practiceLogin(QString token, QString loginHandle,
                                                                  QString loginNumber, QString password) {
    const Json body{{"loginNumber", json::fromText(loginNumber.trimmed())},
                    {"loginHandle", json::fromText(loginHandle.trimmed())},
                    {"password", json::fromText(password)}};
    const Json answer = co_await api_.post(QStringLiteral("/api/user/practice-login"), body, withToken(token));
    if (json::flag(answer, "ok")) co_return std::nullopt;
    co_return json::optionalText(answer, "reason").value_or(QStringLiteral("not_your_account"));
}

QCoro::Task<> AccountService::deleteAccount(QString token, QString password) {
    const Json body = password.isEmpty() ? Json::object() : Json{{"password", json::fromText(password)}};
    co_await api_.sendEmpty(QStringLiteral("POST"), QStringLiteral("/api/user/delete"), token, emptyWith(body));
}

QCoro::Task<QList<SocialLogin>> AccountService::socialLogins(QString token) {
    const Json answer = co_await api_.get(QStringLiteral("/api/user/social"), getWith(token));
    QList<SocialLogin> logins;
    const Json* list = json::member(answer, "logins");
    if (!list || !list->is_array()) co_return logins;
    for (const Json& entry : *list) {
        if (auto login = SocialLogin::fromJson(entry)) logins.append(*login);
    }
    co_return logins;
}

QCoro::Task<LinkedSocial> AccountService::linkSocial(QString token, QString provider, QString providerToken) {
    Json body{{"provider", json::fromText(provider)}, {"token", json::fromText(providerToken)}};
    addAppleCode(body, provider, providerToken);
    const Json answer = co_await api_.post(QStringLiteral("/api/user/social"), body, withToken(token));
    co_return LinkedSocial{json::optionalText(answer, "email"), json::integer(answer, "id")};
}

QCoro::Task<> AccountService::unlinkSocial(QString token, QString provider, std::optional<qint64> id) {
    QString path = QStringLiteral("/api/user/social/") + QString::fromUtf8(QUrl::toPercentEncoding(provider));
    if (id) path += QStringLiteral("/%1").arg(*id);
    co_await api_.sendEmpty(QStringLiteral("DELETE"), path, token);
}

QCoro::Task<QStringList> AccountService::recoveryQuestions(QString loginHandle, QString loginNumber) {
    const Json body{{"loginNumber", json::fromText(loginNumber.trimmed())},
                    {"loginHandle", json::fromText(loginHandle.trimmed())}};
    const Json answer = co_await api_.post(QStringLiteral("/api/recovery/questions"), body);
    const Json* list = json::member(answer, "questions");
    if (!list || !list->is_array()) throw api_.unexpected();
    QStringList questions;
    for (const Json& entry : *list)
        questions.append(entry.is_string() ? json::toText(entry) : QString::fromUtf8(json::dump(entry)));
    co_return questions;
}

QCoro::Task<Json> AccountService::recover(QStringList answers, QString loginHandle, QString loginNumber,
                                          QString password) {
    Json body{{"loginNumber", json::fromText(loginNumber.trimmed())},
              {"loginHandle", json::fromText(loginHandle.trimmed())}};
    for (qsizetype i = 0; i < answers.size(); ++i)
        body["answer_" + std::to_string(i + 1)] = json::fromText(answers[i]);
    body["password"] = json::fromText(password);
    co_return co_await api_.post(QStringLiteral("/api/recovery/reset"), body);
}

QCoro::Task<HandleAvailability> AccountService::handleAvailable(QString handle) {
    ApiGetOptions options;
    options.query = {{QStringLiteral("handle"), handle}};
    const Json answer = co_await api_.get(QStringLiteral("/api/handle/available"), options);
    co_return HandleAvailability{json::flag(answer, "available"), json::optionalText(answer, "error")};
}

}  // namespace velto
