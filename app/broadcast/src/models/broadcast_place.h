#pragma once
// Where a post was put up, read from and written to the top level of the post's object, with
// the precision (1 or 10 km) at which others see it.
#include "platform/src/json.h"

#include <QString>
#include <optional>

namespace velto {

struct BroadcastPlace {
    double latitude = 0;
    double longitude = 0;
    std::optional<QString> place{};  // trimmed, never empty
    int locationKm = 10;             // 1 or 10

    // None unless "latitude" and "longitude" are numbers or texts of numbers.
    static std::optional<BroadcastPlace> fromJson(const Json& post);
    // "latitude", "longitude", "place" (when set), "locationKm".
    Json toJson() const;
    BroadcastPlace withKm(int km) const;

    bool operator==(const BroadcastPlace&) const = default;
};

}  // namespace velto
