#pragma once
// Puts the live-location sharer into the chat engine once it exists: `resume` follows every
// change of the engine, and end notices, from a friend or from the member's other devices, are
// taken before any other taker sees them. A friend's live location that arrives reloads the
// mutual agreements and goes to the flows, which settle a request of the member's it answers.
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/server/server_message.h"

#include <QString>
#include <functional>

namespace velto {

class VeltoChat;

struct LiveLineArrival {
    // Settles a location request of the member's that this line answers; the chat addons fill it.
    static inline std::function<void(const QString& key, const ChatLine& line)> answered;
};

void installLiveLocation();

// The chat engine's line listener: only for a message whose location is live, reloads the
// agreements (not waiting) and hands the chat's line with the message's server id on.
void liveLineArrived(VeltoChat& chat, const QString& key, const ServerMessage& message, const std::function<void()>& reloadAgreements);

}  // namespace velto
