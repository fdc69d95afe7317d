#include "routes/feature_routes.h"

namespace velto {

void addFeatureRoutes(TestService& service) {
    addBasicRoutes(service);
    addAccountRoutes(service);
    addDeviceKeyRoutes(service);
    addMessageRoutes(service);
    addGroupRoutes(service);
    addChatRoutes(service);
    addMemberRoutes(service);
}

}  // namespace velto
