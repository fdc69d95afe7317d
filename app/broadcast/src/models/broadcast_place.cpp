#include "broadcast/src/models/broadcast_place.h"

#include "broadcast/src/models/broadcast_json.h"

#include <cmath>

namespace velto {

namespace {

std::optional<double> degrees(const Json& post, std::string_view key) {
    const Json* value = json::member(post, key);
    if (!value) return std::nullopt;
    if (value->is_number()) return value->get<double>();
    if (!value->is_string()) return std::nullopt;
    bool ok = false;
    const double parsed = json::toText(*value).trimmed().toDouble(&ok);
    // "nan" and "inf" read as numbers but are no place, and have no JSON form to write back.
    return ok && std::isfinite(parsed) ? std::optional<double>(parsed) : std::nullopt;
}

}  // namespace

std::optional<BroadcastPlace> BroadcastPlace::fromJson(const Json& post) {
    const std::optional<double> latitude = degrees(post, "latitude");
    const std::optional<double> longitude = degrees(post, "longitude");
    if (!latitude || !longitude) return std::nullopt;
    const int km = broadcastjson::integer(post, "locationKm") == 1 ? 1 : 10;
    return BroadcastPlace{*latitude, *longitude, broadcastjson::trimmedText(post, "place"), km};
}

Json BroadcastPlace::toJson() const {
    Json object = Json::object();
    object["latitude"] = latitude;
    object["longitude"] = longitude;
    if (place) object["place"] = json::fromText(*place);
    object["locationKm"] = locationKm;
    return object;
}

BroadcastPlace BroadcastPlace::withKm(int km) const {
    BroadcastPlace copy = *this;
    copy.locationKm = km;
    return copy;
}

}  // namespace velto
