#pragma once
// How the readers of keys, device lists and sealed data give up on what they cannot read.
#include <QString>
#include <optional>

namespace velto {

// Says why `operation` gives nothing, into `whyNot` when given, else in a debug line, and is
// the nothing its caller returns.
std::nullopt_t e2eGivesNothing(const char* operation, const char* why, QString* whyNot = nullptr);

}  // namespace velto
