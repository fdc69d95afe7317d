#pragma once
// Waiting for the calls on the wire, for tests whose world goes away after them.
#include "api_client/src/shared_http.h"
#include "toolkit_core/src/clock.h"
#include "wait_on_events.h"

#include <QTest>
#include <gtest/gtest.h>

namespace velto::testing {

// Waits, on events, until every call on the wire to the test service has been answered and
// read. A virtual clock must not move while one is on its way: its time limit would fire before
// the answer could arrive, however fast the machine. An engine must not go while one is on its
// way either: the answer would come back to it.
inline void waitForCalls() {
    const auto idle = [] { return SharedHttp::client().busy() == 0; };
    for (;;) {
        settleEventLoop();
        if (idle()) return;
        if (!testing_support::waitOnEvents(idle, std::chrono::seconds(20))) {
            ADD_FAILURE() << SharedHttp::client().busy() << " calls to the test service never ended";
            return;
        }
    }
}

}  // namespace velto::testing
