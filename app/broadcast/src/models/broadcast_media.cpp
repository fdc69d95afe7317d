#include "broadcast/src/models/broadcast_media.h"

#include "broadcast/src/models/broadcast_json.h"

namespace velto {

std::optional<BroadcastMedia> BroadcastMedia::fromJson(const Json& value) {
    const Json* url = json::member(value, "url");
    if (!url || !url->is_string() || url->get_ref<const std::string&>().empty()) return std::nullopt;
    return BroadcastMedia{broadcastjson::textOf(value, "type"), broadcastjson::textOf(value, "mime"),
                          broadcastjson::integerOr(value, "bytes", 0), json::toText(*url)};
}

Json BroadcastMedia::toJson() const {
    Json object = Json::object();
    object["type"] = json::fromText(type);
    object["mime"] = json::fromText(mime);
    object["bytes"] = bytes;
    object["url"] = json::fromText(url);
    return object;
}

bool BroadcastMedia::isVideo() const {
    return type == QLatin1String("video") || mime.startsWith(QLatin1String("video/"));
}

}  // namespace velto
