// The device contacts screens' call and text links go out through the shell's sms and tel
// links.
#include "device_contacts/src/velto_device_contacts.h"
#include "one/src/service_wiring.h"
#include "sms_request/src/velto_sms.h"

namespace velto {

SubsystemWiring deviceContactsWiring() {
    using wiring::set;
    return {QStringLiteral("device contacts"),
            {
                set(VELTO_SLOT(VeltoDeviceContacts::hooks.onDial),
                    [](QWidget*, QString number) { return VeltoSms::dial(number); }),
                set(VELTO_SLOT(VeltoDeviceContacts::hooks.onTextTo),
                    [](QWidget*, QString number) { return VeltoSms::compose(number); }),
            }};
}

}  // namespace velto
