#pragma once
// The whole seconds a step of the parody voice took, for its log lines: from `since` to now on
// the project clock, cut down.
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/timestamp.h"

namespace velto {

inline qint64 secondsSince(Timestamp since) { return (Clock::nowUtc().micros() - since.micros()) / 1000000; }

}  // namespace velto
