#pragma once
// The frequency of a tone in a stretch of the sound engine's interleaved stereo output (44.1 kHz),
// from its rising zero crossings on the left side, leaving out the quiet start a pitch filter
// adds.
#include <cmath>
#include <vector>

namespace velto::testing {

inline double frequencyOf(const std::vector<float>& stereo, int rate = 44100) {
    std::vector<double> rising;  // times, in frames, where the left side crosses zero upwards
    bool loud = false;
    for (size_t frame = 1; frame * 2 < stereo.size(); ++frame) {
        const float before = stereo[(frame - 1) * 2], now = stereo[frame * 2];
        loud = loud || std::abs(now) > 0.05f;
        if (loud && before < 0 && now >= 0) rising.push_back(double(frame - 1) + before / (before - now));
    }
    if (rising.size() < 3) return 0;
    return double(rising.size() - 1) * rate / (rising.back() - rising.front());
}

}  // namespace velto::testing
