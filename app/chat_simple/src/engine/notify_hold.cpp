#include "chat_simple/src/engine/notify_hold.h"

namespace velto {

void NotifyHold::hold() {
    timer_ = Timer::singleShot(holdFor, [this] { release(); }, owner_);
    if (!holding_) {
        holding_ = true;
        changed_();  // once, directly, so screens can show that a backlog is being taken
    }
}

void NotifyHold::release() {
    released_();
    timer_.cancel();
    if (holding_) {
        holding_ = false;
        changed_();
    }
}

}  // namespace velto
