/*
 * Keeps a short, time-ordered list of fixes and derives speeds from it. add() prunes against the
 * new fix's time, while average() prunes again against the clock, which is why it is not const.
 * Both speeds are empty when the fixes cannot support a figure.
 */
#include "places/src/moving_speed.h"

#include "toolkit_core/src/clock.h"

#include <algorithm>

namespace velto {

namespace {

constexpr qint64 kStaleMillis = 45000;
constexpr double kShortestSpan = 5;

double secondsBetween(Timestamp from, Timestamp to) { return double(to.millis() - from.millis()) / 1000.0; }

}  // namespace

double MovingSpeed::metres(const LocationFix& a, const LocationFix& b) {
    const double distance = distanceMetres(a.latitude, a.longitude, b.latitude, b.longitude);
    // The worse of the two accuracies decides: a 15 m step with accuracies of 5 and 20 m counts as
    // 0.
    const double jitter = std::max(a.accuracy.value_or(0), b.accuracy.value_or(0));
    return distance <= jitter ? 0 : distance;
}

void MovingSpeed::add(const LocationFix& fix) {
    if (!fixes_.empty() && !(fix.at > fixes_.back().at)) return;
    fixes_.push_back(fix);
    prune(fix.at);
}

void MovingSpeed::prune(Timestamp against) {
    // The first fix goes only once the second is also at or before the start. With a start at 100
    // s and fixes at 80, 95 and 110 s, 80 goes and 95 stays as the anchor.
    const Timestamp start = against.plusSeconds(-window.count());
    while (fixes_.size() >= 2 && fixes_[1].at <= start) fixes_.erase(fixes_.begin());
}

std::optional<double> MovingSpeed::current() const {
    if (fixes_.empty()) return std::nullopt;
    const LocationFix& newest = fixes_.back();
    if (Clock::nowUtc().millis() - newest.at.millis() > kStaleMillis) return 0.0;
    if (newest.speed) return newest.speed;
    if (fixes_.size() < 2) return std::nullopt;
    const LocationFix& before = fixes_[fixes_.size() - 2];
    const double seconds = secondsBetween(before.at, newest.at);
    if (seconds < 1) return std::nullopt;
    return metres(before, newest) / seconds;
}

std::optional<double> MovingSpeed::average() {
    const Timestamp now = Clock::nowUtc();
    prune(now);
    if (fixes_.empty()) return std::nullopt;
    if (fixes_.size() == 1) {
        if (secondsBetween(fixes_.front().at, now) >= double(window.count())) return 0.0;
        return std::nullopt;
    }
    const Timestamp start = now.plusSeconds(-window.count());
    const Timestamp from = std::max(fixes_.front().at, start);
    // The span runs to now, not to the newest fix, so the average sinks while no fixes arrive.
    const double span = secondsBetween(from, now);
    if (span < kShortestSpan) return std::nullopt;
    double sum = 0;
    for (size_t i = 0; i + 1 < fixes_.size(); ++i) {
        const LocationFix& a = fixes_[i];
        const LocationFix& b = fixes_[i + 1];
        const double distance = metres(a, b);
        // Only the part of the step inside the window counts: 90 m from 10 s before the start to
        // 20 s after it adds 90 * 20 / 30 = 60 m.
        if (a.at < start) {
            const double whole = secondsBetween(a.at, b.at);
            sum += whole == 0 ? 0 : distance * secondsBetween(start, b.at) / whole;
        } else {
            sum += distance;
        }
    }
    return sum / span;
}

}  // namespace velto
