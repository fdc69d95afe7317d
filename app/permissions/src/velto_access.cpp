/*
 * Turns each access kind into a fixed, untranslated text through a switch; a value outside the
 * enum gives a null string.
 */
#include "permissions/src/velto_access.h"

namespace velto {

QString toText(VeltoAccess access) {
    switch (access) {
    case VeltoAccess::contacts: return QStringLiteral("VeltoAccess.contacts");
    case VeltoAccess::location: return QStringLiteral("VeltoAccess.location");
    case VeltoAccess::notifications: return QStringLiteral("VeltoAccess.notifications");
    }
    return {};
}

}  // namespace velto
