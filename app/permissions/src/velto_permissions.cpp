/*
 * Both coroutines finish with false: open ignores the access it is given and awaits
 * openAppSettings.
 */
#include "permissions/src/velto_permissions.h"

namespace velto {

QCoro::Task<bool> VeltoPermissions::openAppSettings() { co_return false; }

QCoro::Task<bool> VeltoPermissions::open(VeltoAccess) {
    auto opening = openAppSettings();
    co_return co_await std::move(opening);
}

}  // namespace velto
