#pragma once
// One picture or video of a post, as the service lists it: where it is fetched from, its kind,
// media type and size.
#include "platform/src/json.h"

#include <QString>
#include <optional>

namespace velto {

struct BroadcastMedia {
    QString type;  // the service's kind of item, "video" for videos
    QString mime;
    qint64 bytes = 0;  // 0 when unknown
    QString url;       // never empty

    // None unless it is an object with a non-empty text "url".
    static std::optional<BroadcastMedia> fromJson(const Json& value);
    Json toJson() const;
    bool isVideo() const;

    bool operator==(const BroadcastMedia&) const = default;
};

}  // namespace velto
