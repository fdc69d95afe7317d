#pragma once
// Start-up of the call engine: its taker goes into both of the chat engine's taker lists, so
// call signals from other members and from the member's own devices reach it; the route probes
// and the live links start with it.
#include <functional>
#include <QtGlobal>

namespace velto {

struct ServerMessage;

void installCalls();

// Called when a call ends: in the background, the chat engine stops if it runs.
void stopChatInBackground();

// The call engine's taker: a call or beam signal from a blocked member is taken and dropped
// (the chat engine hands every member's lines on), everything else goes to `take`.
std::function<bool(const ServerMessage& message)> callTaker(std::function<bool(qint64 userId)> isBlocked,
                                                            std::function<bool(const ServerMessage& message)> take);

}  // namespace velto
