#pragma once
// The names under which the account's pages are registered (toolkit/src/route_registry.h). The
// welcome page opens them by name; the sign-in and sign-up pages register themselves under them.
#include <QString>

namespace velto::accountPages {

inline const QString signIn = QStringLiteral("sign in");
inline const QString signUp = QStringLiteral("sign up");
// The account's passwords; it takes no arguments.
inline const QString passwords = QStringLiteral("passwords");
// The argument map key of the sign-in page's practice mode (true or false).
inline const QString practiceKey = QStringLiteral("practice");
// The argument map key of a sign-up through a social provider: a map of "email", "provider"
// (its id) and "token".
inline const QString socialSignUpKey = QStringLiteral("social sign-up");

}  // namespace velto::accountPages
