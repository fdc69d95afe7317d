#pragma once
// The relay tests' fixture: the local test service in this process, the client pointed at it,
// the relay at a 20 ms pace, and the virtual clock, moved in small steps so that every relay
// call ends before time moves on.
#include "session_share/src/services/transport/relay_endpoints.h"
#include "tests/support/routes/session_relay.h"
#include "tests/support/test_service.h"
#include "tests/support/wire_watch.h"
#include "toolkit_core/src/clock.h"

#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace velto::testing_support {

using namespace std::chrono_literals;

struct RelayService {
    static constexpr auto pace = 20ms;

    TestService service;
    VirtualTime time;

    RelayService() {
        EXPECT_TRUE(service.start());
        qputenv("VELTO_SERVICE_URL", service.baseUrl().toUtf8());
        session_relay::setPace(service, pace, 30s);
        // Relay calls go on clients of their own: the clock waits for them too.
        callsOnTheWireCount() = [this] {
            return std::max(0, RelayEndpoints::callsInFlight() - service.heldCalls()) + TestService::callsOnTheWire();
        };
    }
    ~RelayService() {
        callsOnTheWireCount() = &TestService::callsOnTheWire;
        qunsetenv("VELTO_SERVICE_URL");
    }

    // Moves the clock by `by` in steps no longer than `step`, letting relay calls end between.
    // advance(0ms) fires what is due now.
    void advance(std::chrono::milliseconds by, std::chrono::milliseconds step = 10ms) {
        do {
            EXPECT_TRUE(waitForTheWire());
            const auto now = std::min(by, step);
            time.advance(now);
            by -= now;
        } while (by > 0ms);
        EXPECT_TRUE(waitForTheWire());
    }
    // Steps until `done`, at most `limit` of virtual time; whether it came.
    bool advanceUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        for (auto passed = 0ms; passed <= limit; passed += 10ms) {
            EXPECT_TRUE(waitForTheWire());
            if (done()) return true;
            time.advance(10ms);
        }
        return done();
    }
};

}  // namespace velto::testing_support
