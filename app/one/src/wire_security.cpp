// The account protection's slots: the appear-offline pills, registered once and following the
// signed-in account.
#include "account/src/services/appear_offline.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/appear_offline_pills.h"
#include "one/src/service_wiring.h"

namespace velto {

SubsystemWiring securityWiring() {
    return {QStringLiteral("account protection"),
            {
                // Installed when the account first loads, so the appear-offline state is made over
                // the preferences of this run.
                wiring::addTo(VELTO_SLOT(VeltoAccount::hooks.watchers),
                              [] {
                                  VeltoAccount::hooks.watchers.push_back([](VeltoAccount& account) {
                                      AppearOfflinePills::install(account, AppearOffline::instance());
                                  });
                              }),
            }};
}

}  // namespace velto
