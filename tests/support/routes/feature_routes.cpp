#include "routes/feature_routes.h"

namespace velto {

void addFeatureRoutes(TestService& service) {
    addBasicRoutes(service);
    addAccountRoutes(service);
    addDeviceKeyRoutes(service);
    addMemberRoutes(service);
    addMessageRoutes(service);
    addMessageScheduledRoutes(service);
    addTranscriptPieceRoutes(service);
    addChatRoutes(service);
    addMessageCallRoutes(service);
    addGroupRoutes(service);
    addChatMarksRoutes(service);
    addMessageDraftRoutes(service);
    addMessageMarkRoutes(service);
    addMediaFileRoutes(service);
    addCallLogRoutes(service);
    addDirectLinkRoutes(service);
    addRouterCheckRoutes(service);
    addChosenPictureRoutes(service);
    addReportRoutes(service);
    addCircleRoutes(service);
    addTrustedFriendRoutes(service);
    addFriendRecoveryRoutes(service);
    addBatteryRoutes(service);
    addFindDeviceRoutes(service);
    addLocateRoutes(service);
    addContactBackupRoutes(service);
    addNotesRoutes(service);
    addNoteFileRoutes(service);
    addShareInboxRoutes(service);
    addModerationRoutes(service);
    addMapRoutes(service);
    addBroadcastRoutes(service);
    addPostDraftRoutes(service);
    addSessionRelayRoutes(service);
    addWelcomeRoutes(service);
    addShortLinkRoutes(service);
    addRequestLogRoutes(service);
}

}  // namespace velto
