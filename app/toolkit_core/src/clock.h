#pragma once
// The project clock: "now" in UTC (with microseconds) and in local time, for every piece of
// feature code (which never asks QDateTime or std::chrono for the time itself).
//
// Tests switch it to virtual time with a VirtualTime object: while one is alive, now stands
// still until the test calls advance(), which moves it forward and fires the due timers
// (toolkit_core/src/timers.h) one by one, each at its own due instant, letting the Qt event loop
// settle between them. A seven-day retry schedule thus runs in milliseconds.
#include "toolkit_core/src/timestamp.h"

#include <QDateTime>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <map>
#include <utility>

namespace velto {

class Clock {
public:
    static Timestamp nowUtc();
    static QDateTime nowLocal();
    static bool isVirtual();
};

// While alive, the project clock is virtual. Only one may be alive at a time. Timers made
// while it is alive run on virtual time and die with it; timers made before keep real time.
class VirtualTime {
public:
    // 2024-01-01T00:00:00Z: a fixed start so that tests read the same instants every run.
    static constexpr Timestamp defaultStart = Timestamp::fromMillis(1704067200000);

    explicit VirtualTime(Timestamp start = defaultStart);
    ~VirtualTime();
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    // The live one, or null when the clock is real.
    static VirtualTime* current();

    Timestamp now() const { return now_; }

    // Moves now forward by `by`, firing every timer due within it in due order (timers due at
    // the same instant in the order they were set). While a timer runs, now is its due
    // instant; between timers the event loop runs until it is idle, so a coroutine resumed by
    // one timer can set the next one before time moves on. advance(0) fires what is due now.
    template <typename Rep, typename Period>
    void advance(std::chrono::duration<Rep, Period> by) {
        advanceMicros(std::chrono::duration_cast<std::chrono::microseconds>(by).count());
    }

    // The low-level wake-up list that timers use; feature code uses Timer instead.
    using WakeId = quint64;
    WakeId scheduleWake(Timestamp due, std::function<void()> wake);
    void cancelWake(WakeId id);
    bool hasWake(WakeId id) const;
    int pendingWakes() const { return int(wakes_.size()); }

private:
    void advanceMicros(qint64 micros);

    // Keyed by (due, id): ids grow, so equal due instants keep the order they were set in.
    using Key = std::pair<qint64, WakeId>;

    Timestamp now_;
    std::map<Key, std::function<void()>> wakes_;
    std::map<WakeId, Key> keyOf_;
};

// Runs the Qt event loop (events, posted events, deferred deletes) until a pass delivers no
// event, or a bounded number of passes. Virtual time uses it between timers; tests may too.
void settleEventLoop();

}  // namespace velto
