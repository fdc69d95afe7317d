#pragma once
// One password of the account, as the service lists it under "passwords". The account and
// security screens show them; the own profile document keeps them through toJson.
#include "platform/src/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace velto {

struct AccountPassword {
    qint64 id = 0;
    std::optional<QString> hint;
    QDateTime createdAt;  // local time
    std::optional<QString> createdIp;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> updatedIp;

    // None without an integer "id"; a missing or unreadable "createdAt" is the present time.
    static std::optional<AccountPassword> fromJson(const Json& value);
    static QList<AccountPassword> listFrom(const Json& value);
    Json toJson() const;
};

// Helpers the account records share.
namespace account_json {

// A non-empty text, else none.
std::optional<QString> filledText(const Json& object, std::string_view key);
// An ISO-8601 time read as local time (a text without a zone is local), else none.
std::optional<QDateTime> localTime(const Json& object, std::string_view key);
// The UTC ISO-8601 text of a time, with milliseconds.
QString utcText(const QDateTime& time);
Json textOrNull(const std::optional<QString>& text);

}  // namespace account_json

}  // namespace velto
