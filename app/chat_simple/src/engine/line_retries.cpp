/*
 * Keeps at most one running timer per line id; a new wait replaces the old one.
 */
#include "chat_simple/src/engine/line_retries.h"

namespace velto {

void LineRetries::later(const QString& lineId, std::chrono::milliseconds wait, std::function<void()> again) {
    cancel(lineId);
    timers_[lineId] = Timer::singleShot(wait, [this, lineId, again = std::move(again)] {
        // Erased before the call, because `again` may schedule this line anew and that entry must
        // survive.
        timers_.erase(lineId);
        again();
    }, owner_);
}

void LineRetries::cancel(const QString& lineId) {
    auto timer = timers_.find(lineId);
    if (timer == timers_.end()) return;
    timer->second.cancel();
    timers_.erase(timer);
}

void LineRetries::stop() {
    for (auto& [lineId, timer] : timers_) timer.cancel();
    timers_.clear();
}

}  // namespace velto
