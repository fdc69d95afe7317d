/*
 * Converts a friend request from JSON and back under the same keys. Reading is strict about the
 * two ids and lenient about the rest, and writing leaves out the optional fields that are not set.
 */
#include "account/src/services/friend_request.h"

#include "account/src/services/account_password.h"
#include "account/src/services/member_name.h"
#include "api_client/src/api_client.h"

namespace velto {

namespace {

std::optional<QString> trimmedText(const Json& object, std::string_view key) {
    const auto text = json::optionalText(object, key);
    // Text of spaces alone counts as missing, and " Ann " becomes "Ann".
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    return text->trimmed();
}

}  // namespace

QString FriendRequest::name() const { return MemberName::of(publicNickname, publicPin); }

std::optional<FriendRequest> FriendRequest::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const std::optional<qint64> id = ApiClient::asInt(json::member(value, "id"));
    const std::optional<qint64> userId = ApiClient::asInt(json::member(value, "userId"));
    // Without an id and a positive user id there is no request; the caller gets none, not an
    // exception.
    if (!id || !userId || *userId <= 0) return std::nullopt;
    FriendRequest request;
    request.id = *id;
    request.userId = *userId;
    request.publicNickname = trimmedText(value, "publicNickname");
    request.publicPin = trimmedText(value, "publicPin");
    // A missing or empty status keeps the struct's own default.
    if (const auto status = json::optionalText(value, "status"); status && !status->isEmpty()) request.status = *status;
    request.via = json::optionalText(value, "via");
    request.createdAt = account_json::localTime(value, "createdAt");
    return request;
}

Json FriendRequest::toJson() const {
    Json value{{"id", id}, {"userId", userId}, {"status", status.toStdString()}};
    if (publicNickname) value["publicNickname"] = publicNickname->toStdString();
    if (publicPin) value["publicPin"] = publicPin->toStdString();
    if (via) value["via"] = via->toStdString();
    // Written as UTC text, while fromJson() turns it into local time.
    if (createdAt) value["createdAt"] = account_json::utcText(*createdAt).toStdString();
    return value;
}

}  // namespace velto
