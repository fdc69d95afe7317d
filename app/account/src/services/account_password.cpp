#include "account/src/services/account_password.h"

#include "toolkit_core/src/clock.h"

namespace velto {

namespace account_json {

std::optional<QString> filledText(const Json& object, std::string_view key) {
    auto text = json::optionalText(object, key);
    if (!text || text->isEmpty()) return std::nullopt;
    return text;
}

std::optional<QDateTime> localTime(const Json& object, std::string_view key) {
    const auto text = json::optionalText(object, key);
    if (!text) return std::nullopt;
    QDateTime time = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return time.toLocalTime();
}

QString utcText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

Json textOrNull(const std::optional<QString>& text) { return text ? json::fromText(*text) : Json(); }

}  // namespace account_json

std::optional<AccountPassword> AccountPassword::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto id = json::integer(value, "id");
    if (!id) return std::nullopt;
    AccountPassword password;
    password.id = *id;
    password.hint = account_json::filledText(value, "hint");
    password.createdAt = account_json::localTime(value, "createdAt").value_or(Clock::nowLocal());
    password.createdIp = account_json::filledText(value, "createdIp");
    password.updatedAt = account_json::localTime(value, "updatedAt");
    password.updatedIp = account_json::filledText(value, "updatedIp");
    return password;
}

QList<AccountPassword> AccountPassword::listFrom(const Json& value) {
    QList<AccountPassword> passwords;
    if (!value.is_array()) return passwords;
    for (const Json& entry : value) {
        if (auto password = fromJson(entry)) passwords.append(*password);
    }
    return passwords;
}

Json AccountPassword::toJson() const {
    return Json{{"id", id},
                {"hint", account_json::textOrNull(hint)},
                {"createdAt", json::fromText(account_json::utcText(createdAt))},
                {"createdIp", account_json::textOrNull(createdIp)},
                {"updatedAt", updatedAt ? json::fromText(account_json::utcText(*updatedAt)) : Json()},
                {"updatedIp", account_json::textOrNull(updatedIp)}};
}

}  // namespace velto
