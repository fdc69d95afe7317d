#pragma once
// What the service client's tests share: a running test service with the client's own test
// routes, and ways to wait for work on the event loop without a fixed sleep.
#include "routes/api_client_routes.h"
#include "test_service.h"
#include "wait_on_events.h"

#include <QTest>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <gmock/gmock.h>
#include <qcoro/qcorotask.h>

namespace velto::testing_support {

// Long enough for a slow machine; a passing test never waits it out.
constexpr int kWaitMs = 10000;

inline bool waitUntil(const std::function<bool()>& condition) {
    return waitOnEvents(condition, std::chrono::milliseconds(kWaitMs));
}

// Runs `task` to its end on the event loop and gives its value or rethrows its failure.
// (QCoro::waitFor never returns when the task throws.)
template <typename T>
T runToEnd(QCoro::Task<T> task) {
    auto value = std::make_shared<std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>>();
    auto error = std::make_shared<std::exception_ptr>();
    [](QCoro::Task<T> task, auto value, auto error) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                *value = true;
            } else {
                *value = co_await task;
            }
        } catch (...) {
            *error = std::current_exception();
        }
    }(std::move(task), value, error);
    EXPECT_TRUE(waitUntil([&] { return value->has_value() || *error; })) << "the task did not end";
    if (*error) std::rethrow_exception(*error);
    if (!value->has_value()) throw std::runtime_error("the task did not end");
    if constexpr (!std::is_void_v<T>) return std::move(**value);
}

// Starts a test service on a free port, with the client's test routes.
inline void startService(TestService& service) {
    addApiClientRoutes(service);
    ASSERT_TRUE(service.start());
}

}  // namespace velto::testing_support
