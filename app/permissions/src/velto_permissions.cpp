#include "permissions/src/velto_permissions.h"

namespace velto {

QCoro::Task<bool> VeltoPermissions::openAppSettings() { co_return false; }

QCoro::Task<bool> VeltoPermissions::open(VeltoAccess) { co_return co_await openAppSettings(); }

}  // namespace velto
