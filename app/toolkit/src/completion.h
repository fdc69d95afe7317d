#pragma once
// A one-time result that a coroutine can co_await: the navigator completes a route's
// completion with the value the route closed with, or with none.
#include <QVariant>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace velto {

class Completion {
    struct State {
        bool done = false;
        std::optional<QVariant> value;
        std::coroutine_handle<> waiter;
    };

public:
    Completion() : state_(std::make_shared<State>()) {}

    bool isDone() const { return state_->done; }

    // The first call wins; later calls are ignored. A waiting coroutine resumes inside this call.
    void complete(std::optional<QVariant> value) const {
        auto state = state_;
        if (state->done) return;
        state->done = true;
        state->value = std::move(value);
        if (auto waiter = std::exchange(state->waiter, nullptr)) waiter.resume();
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
        std::optional<QVariant> await_resume() const { return state->value; }
    };
    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    std::shared_ptr<State> state_;
};

}  // namespace velto
