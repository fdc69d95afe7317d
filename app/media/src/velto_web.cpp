/*
 * Keeps one list of handles in a function-local static, built on first use and shared by every
 * caller.
 */
#include "media/src/velto_web.h"

#include <algorithm>

namespace velto {

std::vector<VeltoWeb::Handle>& VeltoWeb::registered() {
    static std::vector<Handle> takers;
    return takers;
}

VeltoWeb::Handle VeltoWeb::takeFiles() { return std::make_shared<Taker>(); }

// Handles are equal when they point to the same object.
void VeltoWeb::stopTaking(const Handle& handle) { std::erase(registered(), handle); }

const std::vector<VeltoWeb::Handle>& VeltoWeb::takers() { return registered(); }

}  // namespace velto
