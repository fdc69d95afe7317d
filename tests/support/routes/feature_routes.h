#pragma once
// One registration function per feature, each in routes/<feature>_routes.cpp. A new feature
// declares its function here and calls it from addFeatureRoutes.

namespace velto {

class TestService;

void addFeatureRoutes(TestService& service);

// "HEAD /robots.txt" and "GET /api/ping".
void addBasicRoutes(TestService& service);
void addAccountRoutes(TestService& service);  // accounts, devices, the member's own account

// Device keys and signed device lists, key backups and key bundles (routes/device_key_routes.cpp).
void addDeviceKeyRoutes(TestService& service);

// Friend requests, friends, PINs, blocks, presence wake-ups, mutual locations, appear-offline
// conversation settings and login practice (routes/member_routes.cpp).
void addMemberRoutes(TestService& service);

// Messages, connections and the background socket (routes/message_routes.cpp) and groups
// (routes/group_routes.cpp).
void addMessageRoutes(TestService& service);
// Scheduled sends and transcripts (routes/message_scheduled_routes.cpp), then the calls on
// stored messages and whole chats (routes/message_call_routes.cpp), in this order.
void addMessageScheduledRoutes(TestService& service);
void addMessageCallRoutes(TestService& service);
void addGroupRoutes(TestService& service);

// A member's device list for the chat engine (routes/chat_routes.cpp).
void addChatRoutes(TestService& service);

// The lines the service writes to the other side after an edit, a delete or a reaction
// (routes/chat_marks_routes.cpp).
void addChatMarksRoutes(TestService& service);

// Chat drafts (routes/message_draft_routes.cpp); chat marks and app settings
// (routes/message_mark_routes.cpp).
void addMessageDraftRoutes(TestService& service);
void addMessageMarkRoutes(TestService& service);

// Local media files served to players and picture views (routes/media_file_routes.cpp).
void addMediaFileRoutes(TestService& service);
// The call log (routes/call_log_routes.cpp).
void addCallLogRoutes(TestService& service);
// Pictures members chose for other members (routes/chosen_picture_routes.cpp).
void addChosenPictureRoutes(TestService& service);

}  // namespace velto
