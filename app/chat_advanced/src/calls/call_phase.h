#pragma once
// Where the call engine is with its one call. A call is in progress in every phase but idle
// and ended.
namespace velto {

enum class CallPhase { idle, calling, ringing, connecting, connected, ended };

}  // namespace velto
