/*
 * Both lists get the same lambda, which captures nothing and looks the call engine up for each
 * message; every run appends it again.
 */
#include "chat_advanced/src/services/calls/install_calls.h"

#include "chat_advanced/src/services/calls/velto_calls.h"
#include "chat_simple/src/engine/velto_chat.h"

namespace velto {

void installCalls() {
    VeltoChat& chat = VeltoChat::instance();
    const auto take = [](const ServerMessage& message) { return VeltoCalls::instance().take(message); };
    chat.otherTakers.push_back(take);
    chat.ownTakers.push_back(take);
}

}  // namespace velto
