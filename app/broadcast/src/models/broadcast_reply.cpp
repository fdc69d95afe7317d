#include "broadcast/src/models/broadcast_reply.h"

#include "broadcast/src/models/broadcast_json.h"
#include "words/src/velto_emoji.h"

namespace velto {

std::optional<BroadcastReply> BroadcastReply::fromJson(const Json& object) {
    const std::optional<qint64> id = broadcastjson::integer(object, "id");
    if (!id) return std::nullopt;
    BroadcastReply reply;
    reply.id = *id;
    reply.author = BroadcastPerson::fromJson(object);
    reply.text = VeltoEmoji::colour(broadcastjson::textOf(object, "text"));
    reply.public_ = json::flag(object, "public");
    reply.state = broadcastjson::textOf(object, "state");
    reply.mine = json::flag(object, "mine");
    return reply;
}

}  // namespace velto
