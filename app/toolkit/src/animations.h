#pragma once
// The switch that turns animations off: widgets then jump to their end states at once and
// endless ones (spinners, pulses) draw a still frame. Tests turn it off.
#include "toolkit_core/src/listenable.h"

namespace velto {

class Animations {
public:
    static bool enabled();
    static void setEnabled(bool on);
    // Changes whenever the switch is turned, for endless animations that start and stop with it.
    static Listenable& changes();
};

// Turns animations off while alive.
class AnimationsOff {
public:
    AnimationsOff() : was_(Animations::enabled()) { Animations::setEnabled(false); }
    ~AnimationsOff() { Animations::setEnabled(was_); }
    AnimationsOff(const AnimationsOff&) = delete;
    AnimationsOff& operator=(const AnimationsOff&) = delete;

private:
    bool was_;
};

}  // namespace velto
