#pragma once
// Waiting for the calls on the wire, for tests whose world goes away after them or whose clock
// is about to jump.
#include "api_client/src/shared_http.h"
#include "toolkit_core/src/clock.h"
#include "wire_watch.h"

#include <QTest>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace velto::testing {

// Waits, on events, until every call on the wire to the test service has been answered and
// read (those a delay fault holds back left out). A virtual clock must not move while one is
// on its way: its time limit would fire before the answer could arrive, however fast the
// machine. An engine must not go while one is on its way either: the answer would come back
// to it.
inline void waitForCalls() {
    const auto idle = [] { return testing_support::callsOnTheWire() == 0; };
    for (;;) {
        settleEventLoop();
        if (idle()) return;
        if (!testing_support::waitForTheWire()) {
            ADD_FAILURE() << testing_support::callsOnTheWire() << " calls to the test service never ended";
            return;
        }
    }
}

// Moves the virtual clock forward by `by` in steps of at most `step`, letting the calls that
// each step starts end before the next one: a jump over work that calls the service now and
// then (a periodic check, a retry) would otherwise time every such call out at once.
inline void advanceOverCalls(VirtualTime& time, std::chrono::microseconds by,
                             std::chrono::microseconds step = std::chrono::seconds(1)) {
    using std::chrono::microseconds;
    step = std::max(step, microseconds(1));
    waitForCalls();
    while (by > microseconds(0)) {
        const microseconds now = std::min(by, step);
        time.advance(now);
        by -= now;
        waitForCalls();
    }
}

}  // namespace velto::testing
