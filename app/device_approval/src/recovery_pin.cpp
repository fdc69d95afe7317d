/*
 * Checks length before equality, so "abc" typed twice gets the length sentence, while eight
 * characters pass once both entries match exactly.
 */
#include "device_approval/src/recovery_pin.h"

namespace velto {

std::optional<QString> recoveryPinProblem(const QString& pin, const QString& again) {
    if (pin.size() < minRecoveryPinLength) return QStringLiteral("At least 8 characters.");
    if (again != pin) return QStringLiteral("Those don't match.");
    return std::nullopt;
}

}  // namespace velto
