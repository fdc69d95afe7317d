#include "find_device/src/ui/find_device_services.h"

#include "find_device/src/locate_zavevid.h"
#include "find_device/src/ui/find_device_health.h"
#include "find_device/src/velto_find_device.h"
#include "platform/src/preferences.h"
#include "trusted_zavevid/src/ui/trusted_zavevid_editor.h"

namespace velto {

FindDeviceServices FindDeviceServices::app() {
    return {VeltoFindDevice::instance(), LocateZavevid::instance(), FindDeviceHealth::instance(), Preferences::instance(),
            [](QWidget* parent) -> QWidget* { return new TrustedZavevidEditor(true, parent); }};
}

}  // namespace velto
