#pragma once
// Start-up of the call engine: its taker goes into both of the chat engine's taker lists, so
// call signals from other members and from the member's own devices reach it.
namespace velto {

void installCalls();

}  // namespace velto
