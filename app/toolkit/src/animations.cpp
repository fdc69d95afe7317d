/*
 * Keeps one process-wide flag and signals only when a call really turns it, after the write, so
 * listeners read the new value.
 */
#include "toolkit/src/animations.h"

namespace velto {

namespace {
bool& flag() {
    static bool on = true;
    return on;
}
}  // namespace

bool Animations::enabled() { return flag(); }

void Animations::setEnabled(bool on) {
    if (flag() == on) return;
    flag() = on;
    emit changes().changed();
}

Listenable& Animations::changes() {
    static auto* changes = new Listenable;
    return *changes;
}

}  // namespace velto
