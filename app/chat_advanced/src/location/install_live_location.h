#pragma once
// Puts the live-location sharer into the chat engine once it exists: `resume` follows every
// change of the engine, and end notices, from a friend or from the member's other devices, are
// taken before any other taker sees them.
namespace velto {

void installLiveLocation();

}  // namespace velto
