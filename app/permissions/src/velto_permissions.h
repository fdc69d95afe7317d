#pragma once
// Asks the system for access and opens the app's system settings page. The conversation page's
// settings hook and find-device's "Allow" buttons use it; this platform has neither a settings
// page for the app nor access requests, so both answer false.
#include "permissions/src/velto_access.h"

#include <QCoro/QCoroTask>

namespace velto {

class VeltoPermissions {
public:
    // Whether this platform can open the app's settings page; start-up installs the
    // open-settings hook only when it can.
    static constexpr bool canOpenAppSettings() { return false; }
    static QCoro::Task<bool> openAppSettings();
    static QCoro::Task<bool> open(VeltoAccess access);
};

}  // namespace velto
