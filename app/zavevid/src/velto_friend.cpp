/*
 * Reads one friend record out of JSON, writes it back, and picks the name and second line to show
 * for it. Absent and null keys count as not told, while a text key holding another kind throws and
 * so rejects the whole record. What toJson writes, fromServer can read again, so one reader serves
 * both sources.
 */
#include "zavevid/src/velto_friend.h"

#include "account/src/services/member_name.h"
#include "zavevid/src/json_text.h"

namespace velto {

namespace {

std::optional<QString> textOf(const Json& value, std::string_view key) {
    const Json* found = json::member(value, key);
    if (!found || found->is_null()) return std::nullopt;
    if (!found->is_string()) throw FriendFormatError(std::string(key) + " is not a text");
    return json::toText(*found);
}

// A text that is no date gives none, but a number under the key still throws, from textOf.
std::optional<QDateTime> timeOf(const Json& value, std::string_view key) {
    const std::optional<QString> text = textOf(value, key);
    if (!text) return std::nullopt;
    const QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return time;
}

}  // namespace

QString VeltoFriend::label() const {
    if (displayName && !displayName->trimmed().isEmpty()) return displayName->trimmed();
    return MemberName::of(publicNickname, publicPin);
}

std::optional<QString> VeltoFriend::subtitle() const {
    if (!publicPin) return std::nullopt;
    const QString pin = publicPin->trimmed();
    // With the label "Anna T1001" and the pin "T1001" there is nothing left to add, so none.
    if (pin.isEmpty() || label().endsWith(pin)) return std::nullopt;
    return pin;
}

VeltoFriend VeltoFriend::fromServer(const Json& value) {
    if (!value.is_object()) throw FriendFormatError("a friend is not an object");
    VeltoFriend friendRecord;
    if (const Json* id = json::member(value, "userId"); id && !id->is_null()) {
        // A fraction or a number too big for an id names nobody: 7.5 is not member 7.
        if (!id->is_number() || !json::isInteger(*id)) throw FriendFormatError("userId is not a whole number");
        friendRecord.userId = id->get<qint64>();
    }
    const Json* mutual = json::member(value, "mutual");
    // Unlike the text keys, another kind of value does not throw here: it reads as false.
    friendRecord.mutual = mutual && mutual->is_boolean() && mutual->get<bool>();
    if (const auto since = timeOf(value, "since")) friendRecord.since = since->toLocalTime();
    friendRecord.publicNickname = textOf(value, "publicNickname");
    friendRecord.publicPin = textOf(value, "publicPin");
    friendRecord.displayName = textOf(value, "displayName");
    if (const Json* colour = json::member(value, "preferredColour"); colour && colour->is_number()) {
        // Compared as a double before the cast, since converting an out-of-range double to int is
        // undefined. 3.7 gives slot 3; 16 and -1 leave no colour.
        const double slot = colour->get<double>();
        if (slot >= 0 && slot < kColourSlots) friendRecord.preferredColour = int(slot);
    }
    friendRecord.lastOnline = textOf(value, "lastOnline");
    friendRecord.lastReached = textOf(value, "lastReached");
    if (const auto at = timeOf(value, "pictureAt")) friendRecord.pictureAt = Timestamp::fromDateTime(*at);
    return friendRecord;
}

Json VeltoFriend::toJson() const {
    Json value{{"userId", userId}, {"mutual", mutual}};
    // Written in UTC, so reading it back gives the same moment even if the device's time zone
    // changed meanwhile.
    if (since) value["since"] = since->toUTC().toString(Qt::ISODateWithMs).toStdString();
    value["publicNickname"] = textOrNull(publicNickname);
    value["publicPin"] = textOrNull(publicPin);
    value["displayName"] = textOrNull(displayName);
    value["preferredColour"] = preferredColour ? Json(*preferredColour) : Json();
    return value;
}

}  // namespace velto
