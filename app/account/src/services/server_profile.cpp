/*
 * Turns the profile JSON into a ServerProfile and back. Reading is tolerant field by field: a
 * value of the wrong kind falls back to a default without costing the other fields. toJson writes
 * the same keys that fromJson reads, so a key must change in both, or the stored document loses
 * that field when read back.
 */
#include "account/src/services/server_profile.h"

#include <cmath>

namespace velto {

namespace {

// The number 1 and the text "true" are false here, unlike in routesBroadcasts, which takes numbers
// too.
bool isTrue(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

// The match is exact, so "Everyone" gives the fallback, as does any new option until it joins the
// allowed list.
QString oneOf(const Json& object, std::string_view key, std::initializer_list<const char*> allowed,
              const char* fallback) {
    const QString value = json::text(object, key);
    for (const char* option : allowed) {
        if (value == QLatin1String(option)) return value;
    }
    return QLatin1String(fallback);
}

std::optional<int> colourOf(const Json& object) {
    const auto number = json::number(object, "preferred_colour");
    // The finite test is needed because NaN would pass both comparisons. The range is tested
    // before truncation: 15.9 gives 15 and 3.7 gives 3, while 16 and -0.5 give none.
    if (!number || !std::isfinite(*number) || *number < 0 || *number >= 16) return std::nullopt;
    return int(std::trunc(*number));
}

// Accepts a boolean or a number: 1 is true, 0 is false, and text or a missing key is false.
bool routesBroadcasts(const Json& object) {
    const Json* value = json::member(object, "route_zavevid_broadcasts");
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    return value->is_number() && value->get<double>() != 0;
}

}  // namespace

ServerProfile ServerProfile::fromJson(const Json& value) {
    ServerProfile profile;
    if (!value.is_object()) return profile;
    profile.publicHandle = account_json::filledText(value, "public_handle");
    profile.publicNickname = account_json::filledText(value, "public_nickname");
    if (const Json* passwords = json::member(value, "passwords")) profile.passwords = AccountPassword::listFrom(*passwords);
    profile.pictureSet = isTrue(value, "pictureSet");
    profile.email1 = account_json::filledText(value, "email_1");
    profile.phone1 = account_json::filledText(value, "phone_1");
    profile.question1 = account_json::filledText(value, "question_1");
    profile.phoneVerified = isTrue(value, "phoneVerified");
    profile.emailVerified = isTrue(value, "emailVerified");
    profile.preferredColour = colourOf(value);
    // The fallbacks of the three visibilities equal the defaults in the struct, so an unknown
    // value and an empty profile read alike. The allowed lists differ: "me" belongs only to the
    // picture, "nobody" only to last online.
    profile.pictureVisibility =
        oneOf(value, "picture_visibility", {"everyone", "zavevid", "me", "only", "except"}, "everyone");
    profile.lastOnlineVisibility =
        oneOf(value, "last_online_visibility", {"everyone", "zavevid", "nobody", "only", "except"}, "zavevid");
    profile.deviceOnlineVisibility =
        oneOf(value, "device_online_visibility", {"everyone", "zavevid", "only", "except"}, "zavevid");
    profile.routeZavevidBroadcasts = routesBroadcasts(value);
    profile.isModerator = isTrue(value, "isModerator");
    return profile;
}

Json ServerProfile::toJson() const {
    Json passwordList = Json::array();
    for (const AccountPassword& password : passwords) passwordList.push_back(password.toJson());
    using account_json::textOrNull;
    // Keys are written for unset fields too; without a preferred colour, Json() stores a null.
    return Json{{"public_handle", textOrNull(publicHandle)},
                {"public_nickname", textOrNull(publicNickname)},
                {"passwords", passwordList},
                {"pictureSet", pictureSet},
                {"email_1", textOrNull(email1)},
                {"phone_1", textOrNull(phone1)},
                {"question_1", textOrNull(question1)},
                {"phoneVerified", phoneVerified},
                {"emailVerified", emailVerified},
                {"preferred_colour", preferredColour ? Json(*preferredColour) : Json()},
                {"picture_visibility", json::fromText(pictureVisibility)},
                {"last_online_visibility", json::fromText(lastOnlineVisibility)},
                {"device_online_visibility", json::fromText(deviceOnlineVisibility)},
                {"route_zavevid_broadcasts", routeZavevidBroadcasts},
                {"isModerator", isModerator}};
}

}  // namespace velto
