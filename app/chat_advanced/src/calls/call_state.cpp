#include "chat_advanced/src/calls/call_state.h"

#include "toolkit_core/src/clock.h"

namespace velto {

std::chrono::milliseconds CallState::length() const {
    if (!connectedAt || phase != CallPhase::connected) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(Clock::nowUtc().millis() - connectedAt->millis());
}

}  // namespace velto
