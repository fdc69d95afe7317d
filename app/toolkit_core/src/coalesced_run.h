#pragma once
// One pass of a piece of work at a time. A call while no pass runs starts one; calls during a
// pass ask for exactly one more pass after it, however many they are, and every caller awaits
// the end of the first pass that started after its call, so it sees its own request handled.
// A failed pass fails its waiters only; a further pass still runs when one was asked for.
//
// Services use it for "sync again when asked during a sync" instead of flags and completions:
//
//     CoalescedRun sync_{[this] { return syncOnce(); }};
//     co_await sync_.run();
#include "toolkit_core/src/tasks.h"

#include <functional>
#include <memory>

namespace velto {

class CoalescedRun {
public:
    explicit CoalescedRun(std::function<QCoro::Task<>()> pass);
    ~CoalescedRun();
    CoalescedRun(const CoalescedRun&) = delete;
    CoalescedRun& operator=(const CoalescedRun&) = delete;

    QCoro::Task<> run();
    // Asks for a pass without waiting for it; a failure is one debug line under `area`.
    void request(const QString& area);
    bool isRunning() const;
    // Completes once no pass runs, without asking for one (at once when none runs); never fails.
    QCoro::Task<> idle() const;

private:
    struct State;
    static QCoro::Task<> drive(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

}  // namespace velto
