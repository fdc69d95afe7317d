/*
 * Names error kinds and builds the finished sentences for blocks and suspensions, with end times
 * shown in local time. The exception itself only carries its fields and lends its message as a C
 * string.
 */
#include "api_client/src/api_exception.h"

#include "api_client/src/server_time.h"
#include "toolkit_core/src/clock.h"

namespace velto {

QString toText(ApiError kind) {
    switch (kind) {
    case ApiError::server: return QStringLiteral("ApiError.server");
    case ApiError::refused: return QStringLiteral("ApiError.refused");
    case ApiError::unreachable: return QStringLiteral("ApiError.unreachable");
    case ApiError::replaced: return QStringLiteral("ApiError.replaced");
    case ApiError::tooManyOnline: return QStringLiteral("ApiError.tooManyOnline");
    case ApiError::stale: return QStringLiteral("ApiError.stale");
    case ApiError::rateLimited: return QStringLiteral("ApiError.rateLimited");
    case ApiError::invalid: return QStringLiteral("ApiError.invalid");
    case ApiError::missing: return QStringLiteral("ApiError.missing");
    }
    return QStringLiteral("ApiError.server");
}

// Sets three fields only; the block, suspension and retry details keep their defaults until
// whoever builds the exception fills them in.
ApiException::ApiException(ApiError kind, QString message, int status)
    : kind(kind), message(std::move(message)), status(status) {}

const char* ApiException::what() const noexcept {
    // Kept in a member because the returned pointer must outlive this call; the next what() on the
    // same object overwrites it.
    what_ = message.toStdString();
    return what_.c_str();
}

QString ApiException::blockedText(const QString& name, std::optional<Timestamp> until) {
    const QString who = name.isEmpty() ? QStringLiteral("They have") : name + QStringLiteral(" has");
    // No end time means an open-ended block: "Ana" gives "Ana has blocked you until they unblock
    // you."
    if (!until) return who + QStringLiteral(" blocked you until they unblock you.");
    return who + QStringLiteral(" blocked you until ") + dayAndClock12(until->toLocal(), Clock::nowLocal()) + '.';
}

QString ApiException::suspendedText(std::optional<Timestamp> until, const QString& reason) {
    const QString end = until ? QStringLiteral("until ") + dayAndClock12(until->toLocal(), Clock::nowLocal())
                              : QStringLiteral("until Velto's moderators lift it");
    const QString trimmed = reason.trimmed();
    // A reason of only spaces counts as none and the sentence ends in a full stop; " spam " gives
    // "... for breaking Velto's rules: spam", with nothing added after it.
    return QStringLiteral("Your account is suspended ") + end + QStringLiteral(" for breaking Velto's rules") +
           (trimmed.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + trimmed);
}

}  // namespace velto
