#pragma once
// What the service client's tests share: a running test service with the client's own test
// routes, and ways to wait for work on the event loop without a fixed sleep.
#include "routes/api_client_routes.h"
#include "test_service.h"

#include <QTest>
#include <functional>
#include <gmock/gmock.h>
#include <qcoro/qcorotask.h>

namespace velto::testing_support {

// Long enough for a slow machine; a passing test never waits it out.
constexpr int kWaitMs = 10000;

inline bool waitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kWaitMs); }

// Starts a test service on a free port, with the client's test routes.
inline void startService(TestService& service) {
    addApiClientRoutes(service);
    ASSERT_TRUE(service.start());
}

}  // namespace velto::testing_support
