/*
 * Hands the reason to the caller's string or, without one, to the debug log, so it never goes to
 * both.
 */
#include "e2e/src/gives_nothing.h"

#include "toolkit_core/src/debug_line.h"

namespace velto {

std::nullopt_t e2eGivesNothing(const char* operation, const char* why, QString* whyNot) {
    if (whyNot) *whyNot = QString::fromUtf8(why);
    else debugLine(QStringLiteral("e2e: %1 gives nothing: %2").arg(QLatin1String(operation), QLatin1String(why)));
    return std::nullopt;
}

}  // namespace velto
