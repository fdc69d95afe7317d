#pragma once
// Who wrote a reply or viewed a post, and one viewer of a post with when and how often.
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QString>
#include <optional>

namespace velto {

struct BroadcastPerson {
    qint64 userId = 0;
    // The trimmed "displayName", else the trimmed "publicNickname"; none when both are blank.
    std::optional<QString> name{};
    std::optional<QString> publicPin{};

    static BroadcastPerson fromJson(const Json& object);

    bool operator==(const BroadcastPerson&) const = default;
};

struct BroadcastView {
    BroadcastPerson person;
    std::optional<Timestamp> viewedAt{};      // the first view
    std::optional<Timestamp> lastViewedAt{};  // the latest view
    qint64 viewCount = 1;

    static BroadcastView fromJson(const Json& object);

    bool operator==(const BroadcastView&) const = default;
};

}  // namespace velto
