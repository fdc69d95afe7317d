#include "toolkit_core/src/coalesced_run.h"

#include "toolkit_core/src/debug_line.h"

namespace velto {

struct CoalescedRun::State {
    std::function<QCoro::Task<>()> pass;
    bool running = false;
    bool gone = false;  // the owner went: no further pass starts
    // The waiters of the pass that runs next; made on the first call that asks for it.
    std::shared_ptr<Completion<>> next;
    // Completes when the passes under way and those asked for meanwhile are over.
    std::shared_ptr<Completion<>> idle;
};

CoalescedRun::CoalescedRun(std::function<QCoro::Task<>()> pass) : state_(std::make_shared<State>()) {
    state_->pass = std::move(pass);
}

CoalescedRun::~CoalescedRun() { state_->gone = true; }

bool CoalescedRun::isRunning() const { return state_->running; }

QCoro::Task<> CoalescedRun::idle() const {
    if (!state_->running) co_return;
    auto idle = state_->idle;
    auto waiting = idle->wait();  // named: see the g++ 12 note in tasks.h
    co_await waiting;
}

QCoro::Task<> CoalescedRun::run() {
    auto state = state_;
    if (!state->next) state->next = std::make_shared<Completion<>>();
    auto mine = state->next;
    if (!state->running) drive(state);
    auto waiting = mine->wait();  // named: see the g++ 12 note in tasks.h
    co_await waiting;
}

void CoalescedRun::request(const QString& area) { startTask(area, run()); }

QCoro::Task<> CoalescedRun::drive(std::shared_ptr<State> state) {
    state->running = true;
    auto idle = state->idle = std::make_shared<Completion<>>();
    while (state->next && !state->gone) {
        auto current = std::move(state->next);
        state->next.reset();
        try {
            auto task = state->pass();
            co_await task;
            current->complete();
        } catch (...) {
            current->fail(std::current_exception());
        }
    }
    state->running = false;
    // Waiters of a pass that will never run (the owner went) fail when their Completion goes.
    state->next.reset();
    state->idle.reset();
    idle->complete();
}

}  // namespace velto
