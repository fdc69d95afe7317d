#include "session_share/src/services/session/pinger.h"

namespace velto {

void Pinger::start() {
    if (timer_.isActive()) return;
    timer_ = Timer::periodic(std::chrono::milliseconds(interval), [this] { pingEveryone(); }, setup_.context);
}

void Pinger::pingEveryone() {
    if (setup_.isClosed()) return;
    for (const QString& seat : setup_.seats()) {
        const int count = unanswered_.value(seat, 0) + 1;
        if (count > allowedUnanswered) {
            setup_.silent(seat);
            continue;
        }
        unanswered_[seat] = count;
        setup_.ping(seat);
    }
}

}  // namespace velto
