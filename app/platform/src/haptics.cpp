/*
 * Runs the vibrate hook, or throws when none is set.
 */
#include "platform/src/haptics.h"

#include <stdexcept>

namespace velto {

void Haptics::vibrate() {
    if (!hooks.vibrate) throw std::runtime_error("unavailable");
    hooks.vibrate();
}

}  // namespace velto
