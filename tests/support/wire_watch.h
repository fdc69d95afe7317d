#pragma once
// Calls to the local test service that are on their way, for every wait that moves the virtual
// clock. While one is, the clock must stand still: the call's time limit (or a retry's wait
// behind it) runs on that clock, so a step taken before the answer could arrive would time the
// call out, however fast the machine. A test service in the process gives the count (see
// TestService::callsOnTheWire); a program without one has nothing to wait for.
#include "wait_on_events.h"

#include <chrono>
#include <functional>

namespace velto::testing_support {

inline std::function<int()>& callsOnTheWireCount() {
    static std::function<int()> count;
    return count;
}

inline int callsOnTheWire() {
    const auto& count = callsOnTheWireCount();
    return count ? count() : 0;
}

// Runs the event loop until no call is on its way, or `limit` has passed in real time; whether
// none is. The limit only bounds a call that never ends: a passing test never waits it out.
inline bool waitForTheWire(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return waitOnEvents([] { return callsOnTheWire() == 0; }, limit);
}

}  // namespace velto::testing_support
