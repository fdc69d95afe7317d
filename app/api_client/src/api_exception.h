#pragma once
// The failure of a service call: its kind, one finished sentence for the member, the HTTP
// status (0 without an answer) and what the refusal carried. Thrown by ApiClient and built
// elsewhere with the same fields; screens turn it into a sentence, queues read kind, status
// and retryAfter.
#include "platform/src/json.h"
#include "toolkit_core/src/described_error.h"
#include "toolkit_core/src/timestamp.h"

#include <QMap>
#include <QString>
#include <chrono>
#include <exception>
#include <optional>
#include <string>

namespace velto {

enum class ApiError { server, refused, unreachable, replaced, tooManyOnline, stale, rateLimited, invalid, missing };

// "ApiError.server" and so on.
QString toText(ApiError kind);

class ApiException : public std::exception, public DescribedError {
public:
    ApiException() = default;
    ApiException(ApiError kind, QString message, int status = 0);

    bool suspended = false;
    std::optional<Timestamp> suspendedUntil;
    bool youBlocked = false;
    Json data = Json::object();
    bool blocked = false;
    std::optional<Timestamp> blockedUntil;
    QString otherName;
    QString serverMessage;
    int limit = 0;
    bool loggedOutByOwner = false;
    ApiError kind = ApiError::server;
    QString message;
    int status = 0;
    QMap<QString, QString> fieldErrors;
    std::optional<std::chrono::seconds> retryAfter;

    // The message.
    const char* what() const noexcept override;
    // What the kit's error sentences read: the status (0 without an answer) and a block.
    std::optional<int> answerStatus() const override { return status; }
    bool isBlock() const override { return blocked; }

    // "<name> has blocked you until …" / "They have blocked you until they unblock you."
    static QString blockedText(const QString& name, std::optional<Timestamp> until);
    // "Your account is suspended until … for breaking Velto's rules: <reason>"
    static QString suspendedText(std::optional<Timestamp> until, const QString& reason);

private:
    mutable std::string what_;
};

}  // namespace velto
