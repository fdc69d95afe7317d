/*
 * Turns the JSON of group answers into typed records, and returns none for an entry that cannot be
 * identified instead of throwing. The parsers share the lenient readers in groupjson, where an
 * unreadable number becomes 0, so the test for an id above 0 rejects missing, malformed and
 * non-positive ids alike. GroupInfo runs GroupMember over its nested list and leaves out members
 * that fail, while the group itself is still returned.
 */
#include "chat_simple/src/server/group_records.h"

#include "chat_simple/src/models/chat_json.h"
#include "toolkit_core/src/clock.h"

namespace velto {

const QString GroupKind::open = QStringLiteral("open");
const QString GroupKind::moderated = QStringLiteral("moderated");
const QString GroupKind::announcements = QStringLiteral("announcements");

// The match is exact and case-sensitive, so "Moderated" or a kind unknown here is read as "open".
QString GroupKind::of(const Json& value) {
    const QString text = json::toText(value);
    return text == moderated || text == announcements ? text : open;
}

namespace groupjson {

std::optional<QString> text(const Json& object, std::string_view key) {
    const auto value = json::optionalText(object, key);
    if (!value || value->trimmed().isEmpty()) return std::nullopt;
    return value;
}

qint64 integer(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    if (!value) return 0;
    // A number outside the integers (1e300) gives 0, as any other unreadable value.
    if (value->is_number()) return chatjson::truncated(*value).value_or(0);
    if (value->is_string()) {
        bool ok = false;
        // "42" gives 42, while "4.5" or "abc" fails the parse and gives 0.
        const qint64 parsed = json::toText(*value).toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

}  // namespace groupjson

namespace {

// Reduces the role to two values. A role of "owner" comes out as "member" here, so ownership has
// to be read separately.
QString roleOf(const Json& value) {
    return json::text(value, "role") == QLatin1String("admin") ? QStringLiteral("admin") : QStringLiteral("member");
}

}  // namespace

std::optional<GroupMember> GroupMember::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const qint64 userId = groupjson::integer(value, "userId");
    if (userId <= 0) return std::nullopt;
    return GroupMember{.userId = userId,
                       .publicNickname = groupjson::text(value, "publicNickname"),
                       .publicPin = groupjson::text(value, "publicPin"),
                       .role = roleOf(value),
                       .status = json::text(value, "status") == QLatin1String("invited") ? QStringLiteral("invited")
                                                                                         : QStringLiteral("member"),
                       .owner = json::flag(value, "owner")};
}

std::optional<GroupInfo> GroupInfo::fromJson(const Json& value) {
    // This check must stay ahead of value.value() below, which throws when called on JSON that is
    // not an object.
    if (!value.is_object()) return std::nullopt;
    const qint64 id = groupjson::integer(value, "id");
    if (id <= 0) return std::nullopt;
    // The answer {"id": 5, "role": "owner"} gives role "member" with owner true, and iAmStaff()
    // then holds through the owner flag. memberCount is the number the answer states, not the size
    // of the members list, so the two can differ.
    GroupInfo group{.id = id,
                    .name = json::text(value, "name"),
                    .kind = GroupKind::of(value.value("kind", Json())),
                    .welcome = groupjson::text(value, "welcome"),
                    .pictureHash = groupjson::text(value, "pictureHash"),
                    .role = roleOf(value),
                    .owner = json::flag(value, "owner") || json::text(value, "role") == QLatin1String("owner"),
                    .memberCount = groupjson::integer(value, "memberCount")};
    if (const Json* members = json::member(value, "members"); members && members->is_array())
        for (const Json& entry : *members)
            if (auto member = GroupMember::fromJson(entry)) group.members.append(*member);
    return group;
}

std::optional<GroupInvitation> GroupInvitation::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const qint64 groupId = groupjson::integer(value, "groupId");
    if (groupId <= 0) return std::nullopt;
    return GroupInvitation{groupId, json::text(value, "name"), groupjson::integer(value, "memberCount")};
}

// The group id serves as proof that the answer is about a group message and is not kept in the
// record. A missing "sentAt" becomes the current time, whereas missing delivery and read times
// stay none, so they cannot be mistaken for real ones.
std::optional<GroupMessageInfo> GroupMessageInfo::fromJson(const Json& value) {
    if (!value.is_object() || groupjson::integer(value, "groupId") < 1) return std::nullopt;
    GroupMessageInfo info;
    info.sentAt = chatjson::serverDate(value, "sentAt").value_or(Clock::nowUtc());
    if (const Json* members = json::member(value, "members"); members && members->is_array())
        for (const Json& entry : *members) {
            if (!entry.is_object()) continue;
            const qint64 userId = groupjson::integer(entry, "userId");
            if (userId <= 0) continue;
            info.members.append(GroupMessageInfo::Member{.userId = userId,
                                                         .publicNickname = groupjson::text(entry, "publicNickname"),
                                                         .publicPin = groupjson::text(entry, "publicPin"),
                                                         .deliveredAt = chatjson::serverDate(entry, "deliveredAt"),
                                                         .readAt = chatjson::serverDate(entry, "readAt")});
        }
    return info;
}

}  // namespace velto
