#pragma once
// One short vibration of the device, for alerts that want the member's attention. This platform
// has no vibrator: while the slot is empty a vibration fails with "unavailable".
#include "toolkit_core/src/hooks.h"

#include <functional>

namespace velto {

class Haptics {
public:
    struct Hooks {
        std::function<void()> vibrate;
        VELTO_HOOK_FIELDS(vibrate)
    };
    static inline Hooks hooks;

    // Throws std::runtime_error when the device cannot vibrate.
    static void vibrate();
};

}  // namespace velto
