// The account protection's slots: the appear-offline pills, registered once and following the
// signed-in account.
#include "account/src/services/appear_offline.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/appear_offline_pills.h"
#include "one/src/service_wiring.h"
#include "ui/src/velto_status_pills.h"

namespace velto {

SubsystemWiring securityWiring() {
    return {
        QStringLiteral("account protection"),
        {
            HookSlot{QStringLiteral("VeltoStatusPills::appearOffline"),
                     [] { AppearOfflinePills::install(VeltoAccount::instance(), AppearOffline::instance()); },
                     [] { return VeltoStatusPills::has(AppearOfflinePills::everyoneId); }},
        }};
}

}  // namespace velto
