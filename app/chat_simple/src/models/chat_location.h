#pragma once
// A place of a chat line, fixed or live, with the merge of the service's view of it and the
// texts that tell how long a live share lasts. Conversations, the map and the live-location
// feature read it.
#include "chat_simple/src/models/message_parts.h"
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <optional>

namespace velto {

struct ChatLocation {
    bool withheld = false;
    double latitude = 0;
    double longitude = 0;
    std::optional<qint64> accuracy{};
    std::optional<Timestamp> updatedAt{};
    std::optional<Timestamp> liveUntil{};
    bool live = false;
    qint64 liveMinutes = 0;  // -1: until stopped
    std::optional<double> speed{};
    std::optional<double> avgSpeed{};

    Json toJson() const;
    // None unless the value is an object with numbers "latitude" and "longitude".
    static std::optional<ChatLocation> fromJson(const Json& value);
    static ChatLocation fromServer(const MessageLocation& part);
    ChatLocation withServer(const MessageLocation& part, bool keepPlace = false) const;

    bool isLive(Timestamp at) const;
    bool untilStopped(Timestamp now) const;
    // "Sharing ended", "Live until stopped", "Live until 3:15 pm", or none for a fixed place.
    std::optional<QString> liveText(Timestamp now) const;
    ChatLocation ended(Timestamp at) const;

    bool operator==(const ChatLocation&) const = default;
};

}  // namespace velto
