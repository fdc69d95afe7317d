#pragma once
// What the account screens' widget tests share at their end.
#include "account_test_support.h"
#include "test_service.h"

#include "toolkit_core/src/clock.h"

#include <QTest>
#include <algorithm>
#include <chrono>

namespace velto::testing_support {

// Lets every call under way end before the account and its client go (a call that came back to
// a client that is gone would crash): moves the virtual clock, so a retry waiting on it runs,
// until the service has answered all it took and no new call came for a while (0.6 s).
inline void answerEverything(const TestService& service, VirtualTime& time) {
    auto allAnswered = [&] {
        const auto& calls = service.requests();
        return std::all_of(calls.begin(), calls.end(), [](const LoggedRequest& call) { return call.status != 0; });
    };
    int quietSteps = 0;
    qsizetype seen = service.requests().size();
    for (int step = 0; step < 600 && quietSteps < 30; ++step) {
        time.advance(std::chrono::milliseconds(100));
        QTest::qWait(20);  // the local service's sockets answer in real time
        const bool quiet = allAnswered() && service.requests().size() == seen;
        quietSteps = quiet ? quietSteps + 1 : 0;
        seen = service.requests().size();
    }
}

}  // namespace velto::testing_support
