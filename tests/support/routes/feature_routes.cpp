#include "routes/feature_routes.h"

namespace velto {

void addFeatureRoutes(TestService& service) {
    addBasicRoutes(service);
    addAccountRoutes(service);
    addDeviceKeyRoutes(service);
    addMessageRoutes(service);
    addMessageScheduledRoutes(service);
    addMessageCallRoutes(service);
    addGroupRoutes(service);
    addChatRoutes(service);
    addMemberRoutes(service);
}

}  // namespace velto
