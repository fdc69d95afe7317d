#pragma once
// The current and the one-minute average speed of one live-location share, from the fixes of
// the last minute. Jitter inside the fixes' accuracy circles counts as standing still.
#include "places/src/device_location.h"

#include <chrono>
#include <optional>
#include <vector>

namespace velto {

class MovingSpeed {
public:
    static constexpr std::chrono::seconds window{60};

    // A fix not later than the newest one is ignored.
    void add(const LocationFix& fix);
    // Metres per second: the newest fix's own speed, else over the last step; 0 once the
    // newest fix is more than 45 s old.
    std::optional<double> current() const;
    // Metres per second over the last minute up to now.
    std::optional<double> average();

private:
    void prune(Timestamp against);
    static double metres(const LocationFix& a, const LocationFix& b);

    // Oldest first; only the first may lie before the window, as the average's anchor.
    std::vector<LocationFix> fixes_;
};

}  // namespace velto
