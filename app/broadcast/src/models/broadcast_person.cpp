#include "broadcast/src/models/broadcast_person.h"

#include "broadcast/src/models/broadcast_json.h"
#include "chat_simple/src/models/chat_json.h"

namespace velto {

BroadcastPerson BroadcastPerson::fromJson(const Json& object) {
    BroadcastPerson person;
    person.userId = broadcastjson::integerOr(object, "userId", 0);
    person.name = broadcastjson::trimmedText(object, "displayName");
    if (!person.name) person.name = broadcastjson::trimmedText(object, "publicNickname");
    person.publicPin = broadcastjson::trimmedText(object, "publicPin");
    return person;
}

BroadcastView BroadcastView::fromJson(const Json& object) {
    return BroadcastView{BroadcastPerson::fromJson(object), chatjson::lineDate(object, "viewedAt"),
                         chatjson::lineDate(object, "lastViewedAt"), broadcastjson::integerOr(object, "viewCount", 1)};
}

}  // namespace velto
