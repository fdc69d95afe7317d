#pragma once
// A ticker for what plays on screen: it calls back about once per displayed frame, at the
// screen's refresh rate, with the whole microseconds since it was started. It runs on the
// project clock, so tests step it on virtual time.
#include "toolkit_core/src/timers.h"

#include <QObject>
#include <chrono>
#include <functional>

namespace velto {

class CreateFrameClock {
public:
    using Tick = std::function<void(std::chrono::microseconds elapsed)>;

    // The time between two ticks at the screen's refresh rate (60 per second when unknown).
    static std::chrono::milliseconds interval();

    // Starts again from 0 when it runs already. Ticks stop when `context` goes.
    void start(Tick tick, QObject* context);
    void stop();
    bool running() const { return timer_.isActive(); }

private:
    Timer timer_;
};

}  // namespace velto
