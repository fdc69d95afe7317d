#include "toolkit_core/src/deferred.h"
#include <QCoreApplication>
#include <QTimer>
#include <deque>

namespace velto {

namespace {
struct Queues {
    std::deque<std::function<void()>> calls;
    std::deque<std::function<void()>> afterFrame;
    bool scheduled = false;
};
Queues& queues() {
    static Queues q;
    return q;
}

void runOnce() {
    auto& q = queues();
    q.scheduled = false;
    auto calls = std::move(q.calls);
    q.calls.clear();
    for (auto& fn : calls) fn();
}

void schedule() {
    auto& q = queues();
    if (q.scheduled) return;
    q.scheduled = true;
    QTimer::singleShot(0, qApp, [] {
        runOnce();
        if (!queues().calls.empty()) schedule();
    });
}

void runAfterFrame() {
    auto calls = std::move(queues().afterFrame);
    queues().afterFrame.clear();
    for (auto& fn : calls) fn();
}
}  // namespace

void Deferred::call(std::function<void()> fn) {
    queues().calls.push_back(std::move(fn));
    schedule();
}

void Deferred::afterThisFrame(std::function<void()> fn) {
    bool first = queues().afterFrame.empty();
    queues().afterFrame.push_back(std::move(fn));
    // Paint events are posted ahead of this timer, so the frame is done when it fires.
    if (first) QTimer::singleShot(0, qApp, [] { runAfterFrame(); });
}

void Deferred::drain() {
    while (!isEmpty()) {
        runAfterFrame();
        runOnce();
    }
}

bool Deferred::isEmpty() { return queues().calls.empty() && queues().afterFrame.empty(); }

}  // namespace velto
