#pragma once
// Cost tests read the least time of a few runs: other work on the machine only ever adds to a run.
#include <QElapsedTimer>
#include <algorithm>
#include <limits>

namespace velto {

// The shortest of `runs` runs of `work`, in nanoseconds.
template <typename Work>
qint64 leastNanos(int runs, Work work) {
    qint64 least = std::numeric_limits<qint64>::max();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer started;
        started.start();
        work();
        least = std::min(least, started.nsecsElapsed());
    }
    return least;
}

}  // namespace velto
