#include "session_share/src/services/session/pinger.h"

namespace velto {

void Pinger::start() {
    if (timer_.isActive()) return;
    timer_ = Timer::periodic(std::chrono::milliseconds(interval), [this] { pingEveryone(); }, context_);
}

void Pinger::pingEveryone() {
    if (links_.isClosed()) return;
    for (const QString& seat : links_.linkedSeats()) {
        const int count = unanswered_.value(seat, 0) + 1;
        if (count > allowedUnanswered) {
            links_.seatWentQuiet(seat);
            continue;
        }
        unanswered_[seat] = count;
        links_.ping(seat);
    }
}

}  // namespace velto
