#pragma once
// The switch that turns animations off: widgets then jump to their end states at once and
// endless ones (spinners, pulses) draw a still frame. Tests turn it off.
namespace velto {

class Animations {
public:
    static bool enabled();
    static void setEnabled(bool on);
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
