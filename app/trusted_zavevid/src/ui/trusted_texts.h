#pragma once
// What trusted friends are for, as the card and the editor both explain it.
#include <QString>

namespace velto {

inline const QString trustedFriendsWhy = QStringLiteral(
    "They can help you log in if you forget your password (at least 2 needed) and help find a lost device.");

}  // namespace velto
