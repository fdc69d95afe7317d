#include "session_share/src/models/member_info.h"

#include "platform/src/json.h"

namespace velto {

namespace {

qint64 truncatedId(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    return value ? json::wholeNumber(*value).value_or(0) : 0;
}

}  // namespace

Json MemberInfo::toJson() const {
    Json object = Json::object();
    object["id"] = json::fromText(id);
    object["name"] = json::fromText(name);
    object["shareNames"] = shareNames;
    object["remember"] = remember;
    if (userId > 0) object["userId"] = userId;
    if (accountDevice > 0) object["accountDevice"] = accountDevice;
    return object;
}

MemberInfo MemberInfo::fromJson(const Json& object) {
    MemberInfo info;
    info.id = json::text(object, "id");
    info.name = json::text(object, "name", defaultName);
    info.shareNames = json::flag(object, "shareNames");
    info.remember = json::flag(object, "remember");
    info.userId = truncatedId(object, "userId");
    info.accountDevice = truncatedId(object, "accountDevice");
    return info;
}

}  // namespace velto
