/*
 * Gathers the app's shared services around a given profile, so the page can work through one
 * struct of references.
 */
#include "profile/src/ui/velto_profile_services.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/login_practice.h"
#include "account/src/services/mutual_locations.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"

namespace velto {

VeltoProfileServices VeltoProfileServices::app(VeltoProfile& profile) {
    // The values are matched to the struct's fields by position, so their order must follow the
    // declaration. The struct owns none of them.
    return VeltoProfileServices{profile,
                                VeltoAccount::instance(),
                                VeltoPins::instance(),
                                AppearOffline::instance(),
                                MutualLocations::instance(),
                                LoginPractice::instance()};
}

}  // namespace velto
