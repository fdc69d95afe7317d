#pragma once
// Every field where a member types someone's public PIN: the "T" stands before the field, only
// digits go in, and the PIN read from it is "T" and the digits.
#include "toolkit/src/text_controller.h"
#include "toolkit/src/ui/text_field.h"

#include <QString>
#include <vector>

namespace velto::PublicPinInput {

inline const QString kIcon = QStringLiteral("keyboard");

FieldDecoration decoration();
std::vector<InputFormatter> formatters();
// Every character but the digits 0 to 9 dropped; "T" and the digits, or the empty text.
QString pin(const QString& text);

}  // namespace velto::PublicPinInput
