/*
 * Reads a member's profile from the service's JSON, writes it back and picks the name to show.
 * Parsing is lenient: a field that is absent or of the wrong type becomes none or false, so one
 * bad field does not cost the whole profile.
 */
#include "members/src/member_profile.h"

#include "account/src/services/member_name.h"
#include "api_client/src/api_client.h"
#include "words/src/velto_emoji.h"

namespace velto {

namespace {

// Blank text counts as none, so "  " in displayName does not hide the nickname in shown().
std::optional<QString> textOf(const Json& value, std::string_view key) {
    const Json* item = json::member(value, key);
    if (!item || !item->is_string()) return std::nullopt;
    const QString trimmed = QString::fromStdString(item->get<std::string>()).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return VeltoEmoji::colour(trimmed);
}

Json jsonOf(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

}  // namespace

MemberProfile MemberProfile::fromJson(const Json& value, qint64 userId) {
    MemberProfile profile;
    // The caller's id stands in when the value carries no usable one.
    profile.userId = ApiClient::asInt(json::member(value, "userId")).value_or(userId);
    profile.publicNickname = textOf(value, "publicNickname");
    profile.displayName = textOf(value, "displayName");
    profile.publicPin = textOf(value, "publicPin");
    profile.lastOnline = textOf(value, "lastOnline");
    profile.lastReached = textOf(value, "lastReached");
    const Json* mutual = json::member(value, "mutualZavevid");
    // True only for a JSON true; a missing field or a number gives false.
    profile.mutualZavevid = mutual && mutual->is_boolean() && mutual->get<bool>();
    if (const Json* battery = json::member(value, "battery")) profile.battery = MemberBattery::fromJson(*battery);
    return profile;
}

// Missing texts are written as null, which textOf() reads back as none. The battery is not
// written.
Json MemberProfile::toJson() const {
    return Json{{"userId", userId},
                {"publicNickname", jsonOf(publicNickname)},
                {"displayName", jsonOf(displayName)},
                {"publicPin", jsonOf(publicPin)},
                {"mutualZavevid", mutualZavevid},
                {"lastOnline", jsonOf(lastOnline)},
                {"lastReached", jsonOf(lastReached)}};
}

MemberProfile MemberProfile::withLastOnline(std::optional<QString> online,
                                            std::optional<std::optional<QString>> reached) const {
    MemberProfile copy = *this;
    copy.lastOnline = std::move(online);
    // Two levels of none: without an outer value lastReached stays as it was, while an outer value
    // holding none clears it.
    if (reached) copy.lastReached = *reached;
    return copy;
}

QString MemberProfile::shown(const std::optional<QString>& pinFallback) const {
    if (displayName) return *displayName;
    // The fallback pin is used only when the profile has no pin of its own.
    return MemberName::of(publicNickname, publicPin ? publicPin : pinFallback);
}

}  // namespace velto
