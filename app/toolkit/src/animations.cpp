#include "toolkit/src/animations.h"

namespace velto {

namespace {
bool& flag() {
    static bool on = true;
    return on;
}
}  // namespace

bool Animations::enabled() { return flag(); }

void Animations::setEnabled(bool on) { flag() = on; }

}  // namespace velto
