// A member's settings for one friend's chat, kept in the store "conversation_settings"
// {"<userId>": {"<friendId>": {limits}}}: how fast the friend may write, how many unseen lines
// they may leave, what of theirs is refused and until when (an "...Hours" key of 0 or none
// means until turned off), the disappearing time and the member's own name for the friend.
#include "routes/feature_routes.h"
#include "test_service.h"

#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"

namespace velto {

namespace {

Json& recordOf(TestService& service, qint64 me, qint64 other) {
    Json& record = service.store(QStringLiteral("conversation_settings"))[std::to_string(me)][std::to_string(other)];
    if (!record.is_object()) record = Json{{"unread", 0}, {"noMessages", false}, {"noCalls", false}, {"noPings", false}};
    return record;
}

}  // namespace

Json changeConversationSettings(TestService& service, qint64 me, qint64 other, const Json& changes) {
    Json& record = recordOf(service, me, other);
    for (const char* key : {"maxPerMinute", "unreadLimit", "disappearHours", "displayName"}) {
        if (!changes.contains(key)) continue;
        if (changes[key].is_null()) record.erase(key);
        else record[key] = changes[key];
    }
    for (const std::string key : {"noMessages", "noCalls", "noPings"}) {
        const Json* on = json::member(changes, key.c_str());
        if (!on || !on->is_boolean()) continue;
        record[key] = on->get<bool>();
        record.erase(key + "Until");
        const qint64 hours = json::integerOr(changes, (key + "Hours").c_str());
        if (on->get<bool>() && hours > 0)
            record[key + "Until"] = Clock::nowUtc().plusSeconds(hours * 3600).toUtc().toString(Qt::ISODateWithMs).toStdString();
    }
    return record;
}

}  // namespace velto
