#pragma once
// Times work on the UI loop while a 1 ms timer ticks beside it: the longest gap between two
// ticks is how long the loop stalled.
#include "toolkit_core/src/timers.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>

namespace velto {

struct LoopTiming {
    double seconds = 0;
    double longestStallMs = 0;
};

template <typename Work>
LoopTiming timedOnTheLoop(Work work) {
    QElapsedTimer sinceTick;
    sinceTick.start();
    LoopTiming timing;
    Timer ticks = Timer::periodic(std::chrono::milliseconds(1), [&] {
        timing.longestStallMs = std::max(timing.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    QElapsedTimer took;
    took.start();
    work();
    timing.seconds = took.nsecsElapsed() / 1e9;
    return timing;
}

}  // namespace velto
