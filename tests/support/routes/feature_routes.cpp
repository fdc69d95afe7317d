#include "routes/feature_routes.h"

namespace velto {

void addFeatureRoutes(TestService& service) {
    addBasicRoutes(service);
    addAccountRoutes(service);
    addDeviceKeyRoutes(service);
    addMemberRoutes(service);
    addMessageRoutes(service);
    addMessageScheduledRoutes(service);
    addMessageCallRoutes(service);
    addGroupRoutes(service);
    addMessageDraftRoutes(service);
    addMessageMarkRoutes(service);
    addChatRoutes(service);
}

}  // namespace velto
