#pragma once
// The one-shot stop of a transcription running in the background: firing it ends every wait of
// that transcription at once. The work that was awaited runs on to its end and its late answer
// is dropped (tasks cannot be stopped).
#include "toolkit_core/src/tasks.h"

#include <chrono>
#include <memory>
#include <optional>

namespace velto {

using StopSignal = std::shared_ptr<Completion<>>;

namespace stopSignal {

template <typename T>
QCoro::Task<> relayWork(QCoro::Task<T> work, std::shared_ptr<Completion<std::optional<T>>> done) {
    try {
        T value = co_await work;
        done->complete(std::optional<T>(std::move(value)));
    } catch (...) {
        // Thrown away once the stop came first.
        done->fail(std::current_exception());
    }
}

// Completes `done` with none once the stop fires, or once the stop is dropped.
template <typename T>
QCoro::Task<> relayStop(QCoro::Task<> stopped, std::shared_ptr<Completion<T>> done) {
    try {
        co_await stopped;
    } catch (...) {
        // The stop was dropped with its finished run.
    }
    if constexpr (std::is_void_v<T>) done->complete();
    else done->complete(T{});
}

}  // namespace stopSignal

// The work's value, or none as soon as the stop fires.
template <typename T>
QCoro::Task<std::optional<T>> unlessStopped(QCoro::Task<T> work, const StopSignal& stop) {
    auto done = std::make_shared<Completion<std::optional<T>>>();
    stopSignal::relayWork(std::move(work), done);
    // The wait holds the stop's state, not the stop: dropping the stop ends it.
    stopSignal::relayStop<std::optional<T>>(stop->wait(), done);
    auto waiting = done->wait();
    co_return co_await waiting;
}

// Ends after `wait` on the project clock, or at once when the stop fires.
inline QCoro::Task<> waitUnlessStopped(std::chrono::milliseconds wait, const StopSignal& stop) {
    if (stop->isCompleted()) co_return;
    auto done = std::make_shared<Completion<>>();
    stopSignal::relayStop<void>(stop->wait(), done);
    try {
        auto waiting = done->wait(wait);
        co_await waiting;
    } catch (const TimeoutException&) {
        // The whole wait went by.
    }
}

}  // namespace velto
