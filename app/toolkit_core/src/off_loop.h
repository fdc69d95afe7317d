#pragma once
// Runs slow work (PBKDF2, sealing a whole file) on the thread pool and resumes the awaiting
// coroutine on its own event loop, so the UI loop never stalls. A failure thrown by the work is
// rethrown to the awaiter.
#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <type_traits>
#include <variant>

namespace velto {

template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> offLoop(Work work) {
    using Result = std::invoke_result_t<Work>;
    using Outcome = std::variant<Result, std::exception_ptr>;
    // Named, not a temporary inside the co_await: g++ 12 mishandles such temporaries.
    QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)]() -> Outcome {
        try {
            return work();
        } catch (...) {
            return std::current_exception();
        }
    });
    Outcome outcome = co_await future;
    if (auto* error = std::get_if<std::exception_ptr>(&outcome)) std::rethrow_exception(*error);
    co_return std::get<Result>(std::move(outcome));
}

}  // namespace velto
