#pragma once
// What the account screens' widget tests share at their end.
#include "account_test_support.h"
#include "test_service.h"
#include "wire_watch.h"

#include "toolkit_core/src/clock.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace velto::testing_support {

// Lets every call under way end before the account and its client go (a call that came back to
// a client that is gone would crash): moves the virtual clock, so a retry waiting on it runs,
// until the service has answered all it took and no new call came for 3 s of it. The clock
// moves only while no call is on its way, so none runs into its time limit on a slow machine.
inline void answerEverything(const TestService& service, VirtualTime& time) {
    auto allAnswered = [&] {
        const auto& calls = service.requests();
        return std::all_of(calls.begin(), calls.end(), [](const LoggedRequest& call) { return call.status != 0; });
    };
    int quietSteps = 0;
    qsizetype seen = service.requests().size();
    for (int step = 0; step < 600 && quietSteps < 30; ++step) {
        if (!waitForTheWire()) break;
        time.advance(std::chrono::milliseconds(100));
        const bool quiet = allAnswered() && service.requests().size() == seen;
        quietSteps = quiet ? quietSteps + 1 : 0;
        seen = service.requests().size();
    }
    EXPECT_TRUE(waitForTheWire()) << callsOnTheWire() << " calls to the test service never ended";
}

}  // namespace velto::testing_support
