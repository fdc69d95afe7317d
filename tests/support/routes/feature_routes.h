#pragma once
// One registration function per feature, each in routes/<feature>_routes.cpp. A new feature
// declares its function here and calls it from addFeatureRoutes.

#include "platform/src/json.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QtGlobal>

namespace velto {

class TestService;
struct ServiceResponse;

void addFeatureRoutes(TestService& service);

// "HEAD /robots.txt" and "GET /api/ping".
void addBasicRoutes(TestService& service);
void addAccountRoutes(TestService& service);  // accounts, devices, the member's own account

// Device keys and signed device lists, key backups and key bundles (routes/device_key_routes.cpp).
void addDeviceKeyRoutes(TestService& service);

// Friend requests, friends, PINs, blocks, presence wake-ups, mutual locations, appear-offline
// conversation settings and login practice (routes/member_routes.cpp).
void addMemberRoutes(TestService& service);
// The members that friend requests made friends of `member`, for the routes of other features.
QSet<qint64> friendsOf(const TestService& service, qint64 member);
// The member who holds that public PIN, or 0.
qint64 ownerOfPin(const TestService& service, const QString& pin);

// Messages, connections and the background socket (routes/message_routes.cpp) and groups
// (routes/group_routes.cpp).
void addMessageRoutes(TestService& service);
// Scheduled sends (routes/message_scheduled_routes.cpp), then the calls on
// stored messages and whole chats (routes/message_call_routes.cpp), in this order.
void addMessageScheduledRoutes(TestService& service);
// Transcripts kept per message, whole or in pieces (routes/transcript_piece_routes.cpp).
void addTranscriptPieceRoutes(TestService& service);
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
// Direct links: the probe relay, stored routes and relay servers (routes/direct_link_routes.cpp).
void addDirectLinkRoutes(TestService& service);
// The router check's knock datagram and reports (routes/router_check_routes.cpp).
void addRouterCheckRoutes(TestService& service);
// Pictures members chose for other members (routes/chosen_picture_routes.cpp).
void addChosenPictureRoutes(TestService& service);
// Reports of members to the staff (routes/report_routes.cpp).
void addReportRoutes(TestService& service);
// A member's settings for a friend's chat (routes/conversation_settings_routes.cpp): the
// change that the settings routes of routes/member_routes.cpp apply beside appearing offline
// (no change reads the record); it answers the whole record.
Json changeConversationSettings(TestService& service, qint64 me, qint64 other, const Json& changes);
// Circles with their history and pictures (routes/circle_routes.cpp); the trusted-friends
// setup (routes/trusted_friend_routes.cpp).
void addCircleRoutes(TestService& service);
void addTrustedFriendRoutes(TestService& service);
// Friend-assisted recovery (routes/friend_recovery_routes.cpp).
void addFriendRecoveryRoutes(TestService& service);
// Battery shares and reports (routes/battery_routes.cpp).
void addBatteryRoutes(TestService& service);
// Find my devices: devices, commands and their life, place reports (routes/find_device_routes.cpp).
void addFindDeviceRoutes(TestService& service);
// What the locate requests share with it: a command sent to one of `owner`'s devices, one of
// their commands, and their devices as the service lists them (places included).
ServiceResponse createFindCommand(TestService& service, qint64 owner, const Json& body);
ServiceResponse showFindCommand(TestService& service, qint64 owner, const QString& id);
Json findDevicesOf(TestService& service, qint64 owner);
// Requests to locate a member's devices from a friend's phone (routes/locate_routes.cpp).
void addLocateRoutes(TestService& service);
// The reading `member` shares with `viewer`, as friends and profiles carry it; null for none.
Json sharedBattery(TestService& service, qint64 member, qint64 viewer);
// Contact backups, newest first (routes/contact_backup_routes.cpp).
void addContactBackupRoutes(TestService& service);
void addNotesRoutes(TestService& service);  // notes and the notes shared with a member (routes/notes_routes.cpp)
void addNoteFileRoutes(TestService& service);  // the pictures of note pages, sealed (routes/note_file_routes.cpp)
// The share inbox (routes/share_inbox_routes.cpp), and the control that puts an item in it.
void addShareInboxRoutes(TestService& service);
qint64 putInShareInbox(TestService& service, qint64 userId, const QString& name, const QString& mime,
                       const QByteArray& bytes);
// Staff moderation of members' reports (routes/moderation_routes.cpp).
void addModerationRoutes(TestService& service);
// The map's tile server and geocoder (routes/map_routes.cpp).
void addMapRoutes(TestService& service);
// Posts as each caller may see them (routes/broadcast_routes.cpp, routes/broadcast_book.h).
void addBroadcastRoutes(TestService& service);
// Posting, changing and marking posts, replies, views and the posts' media
// (routes/broadcast_write_routes.cpp); addBroadcastRoutes adds them.
void addBroadcastWriteRoutes(TestService& service);
// Create drafts kept in the account and their media (routes/post_draft_routes.cpp).
void addPostDraftRoutes(TestService& service);
// The session relay, in memory (routes/relay_routes.cpp, controls in routes/session_relay.h).
void addSessionRelayRoutes(TestService& service);
// New members waiting for a named greeting, and their uploaded greetings (routes/welcome_routes.cpp).
void addWelcomeRoutes(TestService& service);
// Short links to sessions (routes/short_link_routes.cpp).
void addShortLinkRoutes(TestService& service);
// The request log, read by the window tests (routes/request_log_routes.cpp).
void addRequestLogRoutes(TestService& service);

}  // namespace velto
