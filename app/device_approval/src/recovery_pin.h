#pragma once
// The rule of a recovery PIN of the member's own choosing, as the set-PIN dialog checks it: the
// PIN is kept exactly as typed, spaces included.
#include <QString>
#include <optional>

namespace velto {

inline constexpr int minRecoveryPinLength = 8;

// None when the PIN may be used, else the sentence under the fields.
std::optional<QString> recoveryPinProblem(const QString& pin, const QString& again);

}  // namespace velto
