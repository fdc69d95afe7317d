/*
 * Runs a periodic timer at the screen's pace and gives each tick the time measured from the clock,
 * not a count of ticks, so a late tick does not make playback drift.
 */
#include "create/src/ui/create_frame_clock.h"

#include "toolkit_core/src/clock.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace velto {

std::chrono::milliseconds CreateFrameClock::interval() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    // Rounded down: 60 Hz gives 16 ms, 144 Hz gives 6. Never below 1 ms.
    return std::chrono::milliseconds(std::max<qint64>(1, qint64(std::floor(1000.0 / rate))));
}

void CreateFrameClock::start(Tick tick, QObject* context) {
    const qint64 started = Clock::nowUtc().micros();
    timer_ = Timer::periodic(
        interval(), [tick = std::move(tick), started] { tick(std::chrono::microseconds(Clock::nowUtc().micros() - started)); },
        context);
}

void CreateFrameClock::stop() { timer_.cancel(); }

}  // namespace velto
