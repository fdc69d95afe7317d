/*
 * Reduces the lifecycle state to a yes, a no or an unknown, and the flag methods turn that into
 * header text.
 */
#include "api_client/src/app_in_front.h"

#include "toolkit_core/src/app_lifecycle.h"

namespace velto {

std::optional<bool> AppInFront::now() {
    if (!AppLifecycle::hasBinding()) return std::nullopt;
    return now(AppLifecycle::instance());
}

std::optional<bool> AppInFront::now(const AppLifecycle& lifecycle) {
    // Checked here too, since callers may pass their own lifecycle and skip the check in now().
    if (!AppLifecycle::hasBinding()) return std::nullopt;
    const auto state = lifecycle.state();
    if (!state) return AppLifecycle::hasView();
    return *state == AppLifecycleState::resumed || *state == AppLifecycleState::inactive;
}

std::optional<QString> AppInFront::flag() {
    const auto inFront = now();
    // Tests whether there is an answer, not what it is: a known false goes on and becomes "0".
    if (!inFront) return std::nullopt;
    return *inFront ? QStringLiteral("1") : QStringLiteral("0");
}

std::optional<QString> AppInFront::flag(const AppLifecycle& lifecycle) {
    const auto inFront = now(lifecycle);
    if (!inFront) return std::nullopt;
    return *inFront ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace velto
