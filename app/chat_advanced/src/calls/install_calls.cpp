/*
 * Puts a blocked-member check in front of the call engine and hangs the combined taker into the
 * chat engine. The lists are appended to, so installCalls() is meant to run once; a second run
 * would add the taker again.
 */
#include "chat_advanced/src/calls/install_calls.h"

#include "account/src/services/blocked_members.h"
#include "chat_advanced/src/calls/call_signal_codec.h"
#include "chat_advanced/src/calls/direct_links/call_probe.h"
#include "chat_advanced/src/calls/direct_links/live_links.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_simple/src/engine/velto_chat.h"

namespace velto {

std::function<bool(const ServerMessage& message)> callTaker(std::function<bool(qint64 userId)> isBlocked,
                                                            std::function<bool(const ServerMessage& message)> take) {
    return [isBlocked = std::move(isBlocked), take = std::move(take)](const ServerMessage& message) {
        // Being blocked is looked up just for signals. Returning true reports the message as
        // taken, while ordinary text from a blocked member still goes on to `take`.
        if (CallSignalCodec::isSignal(message.body) && isBlocked(message.fromUserId)) return true;
        return take(message);
    };
}

void installCalls() {
    VeltoChat& chat = VeltoChat::instance();
    const auto take = callTaker([](qint64 userId) { return BlockedMembers::instance().isBlocked(userId); },
                                [](const ServerMessage& message) { return VeltoCalls::instance().take(message); });
    chat.otherTakers.push_back(take);
    chat.ownTakers.push_back(take);
    CallProbe::instance();
    installLiveLinks();
}

}  // namespace velto
