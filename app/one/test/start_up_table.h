/*
 * Keeps two fixed lists against which start-up's result can be checked: slots compiled in as
 * expressions with the state expected of them, and slots known by text alone. Two macros build the
 * first list, turning one slot expression into both its printed name and a probe that reads the
 * slot later, so the name and the thing read cannot drift apart. Nothing here fills a slot. The
 * caller runs the wiring first, then walks the rows and compares each probe's answer with the
 * row's state. The long include list belongs to the mechanism, since a row compiles only where its
 * slot's class is declared.
 */
#pragma once
// The start-up slots, one row per slot: those start-up fills and those that wait for their
// owner. Every row names a declared slot, so a row naming none does not build. The start-up
// wiring test runs the whole wiring and checks each row: a filled slot holds something, a
// waiting one is empty and in no wiring table. When an owner fills its slot, its row moves from
// the waiting rows to the filled ones.
#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/services/friend_recovery.h"
#include "account/src/services/friend_requests.h"
#include "account/src/services/login_practice.h"
#include "account/src/services/member_picture_news.h"
#include "account/src/services/mutual_locations.h"
#include "account/src/services/phone_waker.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/account_pages.h"
#include "account/src/ui/after_sign_up_page.h"
#include "account/src/ui/appear_offline_pills.h"
#include "account/src/ui/friend_recovery_page.h"
#include "account/src/ui/friend_requests_bar.h"
#include "account/src/ui/intruder_selfie_card.h"
#include "account/src/ui/intruder_selfies.h"
#include "account/src/ui/sign_in_page.h"
#include "account/src/ui/sign_up_pages.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "battery/src/battery_reporter.h"
#include "battery/src/battery_shares.h"
#include "battery/src/ui/battery_share_tile.h"
#include "chat_advanced/src/services/calls/velto_calls.h"
#include "chat_services/src/chats/chat_timed_ends.h"
#include "chat_services/src/media/chat_media_store.h"
#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "chat_simple/src/models/sealed_bodies.h"
#include "chat_simple/src/server/velto_emoji.h"
#include "chat_simple/src/synced/chat_marks.h"
#include "chat_simple/src/synced/chat_style.h"
#include "chat_ui/src/chat_media/chat_media_button.h"
#include "chat_ui/src/chat_media/chat_media_page.h"
#include "chat_ui/src/chat_picker/line_copies.h"
#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "chat_ui/src/chats/chat_actions_card.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/chats/friend_colours.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/groups/circle_fan_out.h"
#include "chat_ui/src/groups/circle_words.h"
#include "chat_ui/src/groups/group_pages.h"
#include "chat_ui/src/line_menu/line_actions.h"
#include "chat_ui/src/line_menu/page_media_sends.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/page/cards/request_cards.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "chat_ui/src/page/sending/chat_sending.h"
#include "chat_ui/src/page/velto_chat_page.h"
#include "chunked_transcriber/src/chunked_transcriber.h"
#include "e2e/src/device_keys.h"
#include "ffmpeg/src/media_probes.h"
#include "media/src/media_hooks.h"
#include "media/src/platform_sharing.h"
#include "media/src/ui/inline_video.h"
#include "media/src/ui/media_viewer_page.h"
#include "members/src/ui/member_picture.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/settings_page.h"
#include "one/src/signed_in_layer.h"
#include "one/src/velto_one.h"
#include "one/src/wiring_table.h"
#include "one/src/zavevid_home.h"
#include "pin_qr/src/pin_qr_page.h"
#include "platform/src/preferences.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_page_services.h"
#include "profile/src/ui/member_profile_page.h"
#include "profile/src/ui/member_quick_actions.h"
#include "profile/src/ui/report_sheet.h"
#include "profile/src/ui/velto_profile_icon.h"
#include "profile/src/ui/velto_profile_page.h"
#include "profile/src/velto_profile.h"
#include "share_copy/src/velto_share_copy.h"
#include "silent_ping/src/velto_secret_pings.h"
#include "sms_request/src/velto_sms.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "transcriber/src/minute_transcriber.h"
#include "transcriber/src/transcription_error.h"
#include "transcriber/src/transcription_settings.h"
#include "transcriber/src/velto_transcriber.h"
#include "trusted_zavevid/src/ui/recovery_asks_bar.h"
#include "trusted_zavevid/src/ui/trusted_friend_card.h"
#include "trusted_zavevid/src/ui/trusted_friend_prompt.h"
#include "trusted_zavevid/src/ui/trusted_zavevid_editor.h"
#include "ui/src/nav_history.h"
#include "ui/src/notification_bar.h"
#include "ui/src/overlays/velto_hints.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include "ui/src/text/emoji_formatter.h"
#include "ui/src/text/paste_into.h"
#include "ui/src/velto_app_bar.h"
#include "ui/src/velto_card.h"
#include "ui/src/velto_fold_card.h"
#include "ui/src/velto_folds.h"
#include "ui/src/velto_no_zavevid_yet.h"
#include "ui/src/velto_text_dialog.h"
#include "webrtc/src/gst/gst_web_rtc.h"
#include "words/src/velto_emoji.h"
#include "zavevid/src/ui/battery_shares_page.h"
#include "zavevid/src/ui/location_share_tile.h"
#include "zavevid/src/ui/members_panel.h"
#include "zavevid/src/velto_circles.h"
#include "zavevid/src/velto_zavevid.h"

#include <QString>
#include <functional>
#include <vector>

namespace velto::startUpSlots {

// What a row expects once the wiring has run: with filled the probe should answer true, with waits
// false. The value is written by hand through the choice of macro and is not worked out from the
// slot. That independence is the point, because a state derived from the slot would agree with it
// whatever start-up did.
enum class State { filled, waits };

// An aggregate that both macros fill by position, so the order of the fields is part of the
// contract. The name and the owner have the same type: swapping those two fields would still
// build, and the rows would then report owners as slots. A new field is best added last, with a
// value for it in both macros, since a field left out of the braces silently takes its default.
struct Row {
    // The slot exactly as the row spells it, for example VeltoChat::hooks.circleName, with its
    // colons and dot and without the outer namespace. QString equality is exact and minds case, so
    // a lookup by this name succeeds only where the other side spells the slot the same way.
    QString name;
    // Comes from the macro and not from the row's place in the table:
    // VeltoFriendColours::publishMine is filled although it stands among waiting rows. Blank lines
    // and grouping in the table are for the reader alone.
    State state;
    // Free text for people, from which nothing here is computed. Brackets narrow an owner down to
    // one part of it, as in "posts (friends map)". A waiting row may give a lasting reason in
    // place of an owner, as "never on this platform" does, and such a row is not expected to
    // change state.
    QString owner;  // filled: who fills it; waits: what it waits for
    // Reads the slot at the moment of the call, so one row can answer false before the wiring and
    // true after it. An answer taken too early therefore says nothing about start-up. Both macros
    // supply the function; a row built by hand must do so too, because calling an empty
    // std::function throws std::bad_function_call.
    std::function<bool()> holds;
};

// The # operator takes the slot as written, while the lambda compiles the same text as an
// expression. VELTO_FILLED(DeviceId::appTag, "app shell") thus gives the name "DeviceId::appTag",
// the state filled, the owner "app shell" and a probe returning wiring::holds(DeviceId::appTag).
// The lambda captures nothing, so the slot must have static storage. The owner must be a string
// literal, because QStringLiteral puts a prefix in front of it. A comma outside parentheses in the
// slot would be read as a further macro argument.
#define VELTO_FILLED(slot, owner) \
    ::velto::startUpSlots::Row{QStringLiteral(#slot), State::filled, QStringLiteral(owner), [] { return wiring::holds(slot); }}
// Differs from the filled form in the state alone. The probe is not inverted: for
// VELTO_WAITING(MemberPicture::posts, "posts") an empty slot answers false, and false is the
// answer wanted. The slot must be declared here as well, so waiting means declared but empty.
// State is written without its namespace in both macros, which ties them to this namespace; they
// are undefined after the table so that files including this header do not inherit them.
#define VELTO_WAITING(slot, waitsFor) \
    ::velto::startUpSlots::Row{QStringLiteral(#slot), State::waits, QStringLiteral(waitsFor), [] { return wiring::holds(slot); }}

// Being inline, the function and its table are shared by all the source files that include this
// header. Changing a row's state means swapping the macro and also rewriting the owner text, which
// turns from what is awaited into who fills the slot. A row for a class not yet used here needs
// that class's header above. Give a slot one row only: the vector keeps duplicates, and two rows
// with opposite states could not both be right.
inline const std::vector<Row>& rows() {
    // Built once, on the first call; the language makes other threads wait if they call during
    // that time. Building only stores the probes and reads no slot, so it does not matter whether
    // the first call comes before or after the wiring. The braces form an initializer list whose
    // elements are copied into the vector, so a row must stay copyable: a move-only field would
    // stop the table from building.
    static const std::vector<Row> table{
        VELTO_FILLED(ChatStyle::forced, "chat model"),
        VELTO_FILLED(DeviceId::appTag, "app shell"),
        VELTO_FILLED(DeviceId::platform, "app shell"),
        VELTO_FILLED(MediaHooks::videoReadyHook, "media layer"),
        VELTO_FILLED(MemberPageHooks::openMemberChat, "member profile page"),
        VELTO_FILLED(MemberPageHooks::recordVideoNote, "member profile page"),
        VELTO_FILLED(MemberPageHooks::recordVoiceNote, "member profile page"),
        VELTO_FILLED(VeltoSecretPings::onAnswer, "silent pings"),
        VELTO_FILLED(VeltoSecretPings::batteryAnswer, "battery sharing"),
        VELTO_FILLED(VeltoNotifications::deviceToken, "notifications"),
        VELTO_FILLED(VeltoNotifications::channelId, "notifications"),
        VELTO_FILLED(VeltoNotifications::channelName, "notifications"),
        VELTO_FILLED(VeltoNotifications::onPush, "notifications"),
        VELTO_FILLED(VeltoChatHooks::openSettings, "conversation page"),
        VELTO_FILLED(VeltoChatHooks::yourselfSubtitle, "conversation page"),
        VELTO_FILLED(VeltoChatExtensions::lineCards, "conversation page (request cards)"),
        VELTO_FILLED(VeltoNotifications::onOpenChat, "conversation page"),
        VELTO_FILLED(VeltoAccount::onLogInFailed, "account screens (intruder selfies)"),
        VELTO_FILLED(SignInPage::askFriends, "account screens (friend recovery page)"),
        VELTO_FILLED(VeltoChatHooks::secondsOf, "conversation page"),
        VELTO_FILLED(VeltoChatHooks::transcribeVoicemails, "conversation page"),
        VELTO_FILLED(VeltoChatHooks::transcribeRange, "conversation page"),
        VELTO_FILLED(VeltoChat::hooks.announceLocateEvents, "chat engine"),
        VELTO_FILLED(SplitTranscripts::releaseModel, "chat services (shared transcripts)"),
        VELTO_FILLED(SplitTranscripts::onBatteryPause, "chat services (shared transcripts)"),
        VELTO_FILLED(InlineVideo::callInProgress, "media layer (inline video)"),
        VELTO_FILLED(VeltoChatExtensions::videoLength, "conversation page"),
        VELTO_FILLED(FriendRequests::openMember, "member profile page"),
        VELTO_FILLED(MemberPicture::openCard, "member profile page"),
        VELTO_FILLED(MemberPageHooks::renameFriend, "member profile page"),
        VELTO_FILLED(MemberPageHooks::removeFriend, "member profile page"),
        VELTO_FILLED(MemberPageHooks::refreshZavevid, "member profile page"),
        VELTO_FILLED(MemberPageHooks::friendColourOf, "member profile page"),
        VELTO_FILLED(MemberPageHooks::memberControls, "chats list (chat actions card)"),
        VELTO_FILLED(MemberPageHooks::showPictures, "media viewer"),
        VELTO_FILLED(MemberPageHooks::batteryCard, "battery sharing"),
        VELTO_FILLED(MemberPageHooks::locationCard, "who-can-see pages (location share tile)"),
        VELTO_FILLED(MemberProfilePage::cards, "circles"),
        VELTO_FILLED(MemberProfilePage::topCards, "chats list (chat media)"),
        VELTO_FILLED(ChatLineHooks::openMember, "member profile page"),
        VELTO_FILLED(ChatPicker::friends, "message menu and chat picker"),
        VELTO_FILLED(LineCopies::mediaBytes, "message menu and chat picker"),
        VELTO_FILLED(ChatPicker::circlesOf, "circles"),
        VELTO_FILLED(ChatPicker::logFor, "circles"),
        VELTO_FILLED(LineActions::reportMember, "member profile page"),
        VELTO_FILLED(PageMediaSends::startVideoNote, "message menu and chat picker"),
        VELTO_FILLED(PageMediaSends::transcribeSent, "chat services (shared transcription)"),
        VELTO_FILLED(ChatsListSources::friends, "chats list"),
        VELTO_FILLED(ChatsListSources::friendsLoading, "chats list"),
        VELTO_FILLED(ChatsListSources::loadFriends, "chats list"),
        VELTO_FILLED(ChatsListSources::watchFriends, "chats list"),
        VELTO_FILLED(VeltoChatHooks::addFriend, "chats list"),
        VELTO_FILLED(SettingsPage::viewAllMedia, "conversation page"),
        VELTO_FILLED(VeltoChat::hooks.circleName, "circles"),
        VELTO_FILLED(VeltoChat::hooks.loadCircles, "circles"),
        VELTO_FILLED(VeltoChat::hooks.clearCircles, "circles"),
        VELTO_FILLED(ChatsListSources::circles, "circles"),
        VELTO_FILLED(FriendRequests::onNewFriend, "account screens (trusted friends)"),
        VELTO_FILLED(MembersPanel::openMember, "member profile page"),
        VELTO_FILLED(ChatsListSources::loadCircles, "circles"),
        VELTO_FILLED(ChatsListSources::watchCircles, "circles"),
        VELTO_FILLED(CircleFanOut::transcriptWriting, "sound (local transcripts)"),
        VELTO_FILLED(FriendRecoveryPage::afterFriendRecovery, "friend recovery and own profile"),
        VELTO_FILLED(RecoveryAsks::recoveryVideoView, "friend recovery and own profile"),
        VELTO_FILLED(SignedInLayer::wrapPage, "friend recovery and own profile"),
        VELTO_FILLED(ZavevidHome::makeProfileIcon, "friend recovery and own profile"),
        VELTO_FILLED(VeltoProfilePage::securityCards, "friend recovery and own profile"),
        VELTO_FILLED(LocalTranscripts::secondsOf, "chat services (local transcripts)"),
        VELTO_FILLED(LocalTranscripts::transcribeRange, "chat services (local transcripts)"),
        VELTO_FILLED(LocalTranscripts::chunkedTranscriber, "chat services (local transcripts)"),
        VELTO_FILLED(VeltoProfilePage::handleLocked, "friend recovery and own profile"),
        VELTO_FILLED(AppearOfflinePills::openProfile, "friend recovery and own profile"),
        VELTO_FILLED(ChatsListSources::quickActions, "chats list"),
        VELTO_FILLED(VeltoProfilePage::batteryRow, "battery sharing"),
        VELTO_FILLED(VeltoProfilePage::loadBatteryShares, "battery sharing"),
        VELTO_FILLED(VeltoOne::homeStarted, "battery sharing"),
        VELTO_FILLED(LoginPractice::openPracticePage, "account screens (sign-in page)"),

        VELTO_WAITING(VeltoChatHooks::openZavevidMap, "posts (friends map)"),
        VELTO_WAITING(LocationShareTile::openLocation, "profiles"),
        VELTO_WAITING(VeltoChatHooks::yourselfRows, "notes (notes row)"),
        VELTO_WAITING(VeltoChatHooks::openAppSettings, "never on this platform"),
        VELTO_WAITING(VeltoNotifications::onTappedInBackground, "call screens"),
        VELTO_WAITING(SplitTranscripts::batteryCheck, "battery (transcribing check)"),
        VELTO_WAITING(VeltoProfilePage::cards, "location (find device)"),
        VELTO_WAITING(MemberPageHooks::memberShown, "call engine (route probes)"),
        VELTO_WAITING(MemberPageHooks::callMember, "chat add-ons"),
        VELTO_WAITING(MemberPageHooks::openLiveLocation, "chat add-ons (live location)"),
        VELTO_WAITING(MemberPageHooks::hasLiveLocation, "chat add-ons (live location)"),
        VELTO_WAITING(MemberPageHooks::chatListenable, "chat add-ons"),
        VELTO_WAITING(MemberPageHooks::shareProfileInChats, "chat add-ons"),
        VELTO_FILLED(MemberPageHooks::friendColours, "chats list (friend colours)"),
        VELTO_WAITING(MemberPageHooks::pickLinkedContact, "contacts add-on"),
        VELTO_WAITING(MemberPageHooks::openLinkedContact, "contacts add-on"),
        VELTO_WAITING(MemberPageHooks::profilePhotoPicker, "app shell (profile photo picker)"),
        VELTO_WAITING(MemberProfilePage::onRefresh, "posts"),
        VELTO_WAITING(LineCopies::carryTranscript, "chat services (transcript copy)"),
        VELTO_WAITING(FriendRecoveryPage::recoveryVideoRecorder, "camera capture"),
        VELTO_WAITING(PinQrPage::sessionCodeTest, "session share"),
        VELTO_WAITING(PinQrPage::joinScannedSession, "session share"),
        VELTO_WAITING(PinQrPage::sessionScanner, "session share"),
        VELTO_FILLED(VeltoFriendColours::publishMine, "own profile (the preferred colour)"),
        VELTO_WAITING(MemberPicture::ringWhen, "posts"),
        VELTO_WAITING(MemberPicture::badgeWhen, "posts"),
        VELTO_WAITING(MemberPicture::posts, "posts"),
        VELTO_WAITING(MemberPicture::postsCard, "posts (the member page's posts card)"),
        VELTO_WAITING(VeltoChat::hooks.autoDelayFor, "chat add-ons"),
        VELTO_WAITING(VeltoChat::hooks.newsSound, "chat add-ons"),
        VELTO_WAITING(MutualLocations::startLiveShare, "chat add-ons (live location)"),
        VELTO_WAITING(MutualLocations::endLiveShares, "chat add-ons (live location)"),
        VELTO_WAITING(MutualLocations::askAppearOnline, "chat add-ons (live location)"),
        VELTO_WAITING(VeltoChat::hooks.probes, "call engine (route probes)"),
        VELTO_WAITING(VeltoChat::hooks.freshLocationHook, "direct peer links (live links)"),
        VELTO_FILLED(AfterSignUpPage::showMyPinQr, "friends (PIN and QR page)"),
        VELTO_WAITING(VeltoSecretPings::ownPingAnswer, "location (find device)"),
        VELTO_WAITING(VeltoNotifications::pushToken, "push messages"),
        VELTO_WAITING(VeltoChatHooks::selfieCamera, "selfie camera"),
        VELTO_WAITING(VeltoChatHooks::recordVideoMessage, "selfie camera"),
        VELTO_WAITING(VeltoChatHooks::recordVoiceNote, "chat add-ons (voice notes)"),
        VELTO_WAITING(SelfieStatusBar::hooks.setHidden, "no status bar on this platform"),
        VELTO_WAITING(ChatMediaStore::videoPosterMaker, "no video stills on this platform"),
        VELTO_WAITING(ShareSheet::backend, "no share sheet on this platform"),
        VELTO_WAITING(PhotoLibrary::backend.saveVideo, "no photo library on this platform"),
        VELTO_WAITING(PhotoLibrary::backend.savePicture, "no photo library on this platform"),
        VELTO_WAITING(PhotoLibrary::backend.requestAddAccess, "no photo library on this platform"),
        VELTO_WAITING(MediaViewerPage::burnCaptions, "caption burning question"),
    };
    // The table lives until the process ends its static objects, and being const it does not grow,
    // so a caller may keep the reference or a pointer to a row. Storing the result in a plain
    // vector would instead copy the rows with their strings and functions.
    return table;
}

#undef VELTO_FILLED
#undef VELTO_WAITING

// Slots the start-up table names that no package of this build declares: their owner is not
// built, or reads no such slot. None may be in a wiring table; with its owner, a row moves up.
struct Absent {
    // Plain text that the compiler does not check, so a misspelt name still builds. Some entries
    // carry a remark inside the name, as "VeltoOne::places (create)" does. The remark counts in
    // any comparison, and it has to go before the name can serve as a slot expression in a macro.
    QString name;
    // Gives one of two kinds of reason. "Not in this build" ends when the package arrives, whereas
    // for MediaHooks::videoFrames the media layer is present and does the work without a slot, so
    // that entry stays until the layer itself declares one.
    QString owner;
};

// These entries have no probe because there is no declaration to read; one macro row for such a
// slot would stop the whole header from compiling. Once a slot is declared, include its header,
// add a macro row to the other table and delete the entry here. The compiler gives no reminder of
// the last step, since an outdated entry is still valid text.
inline const std::vector<Absent>& absent() {
    // Each pair is the name, then the owner; both are strings, so a swapped pair builds unnoticed.
    // The literals are converted to QString when the list is first built, unlike the macro rows,
    // whose QStringLiteral text is laid out at compile time.
    static const std::vector<Absent> table{
        {"VeltoDeviceContacts::onText", "device contacts screens (not in this build)"},
        {"VeltoDeviceContacts::onDial", "device contacts screens (not in this build)"},
        {"MediaHooks::videoFrames", "media layer: runs the FFmpeg operation itself, no slot"},
        {"MediaHooks::videoLength", "media layer: runs the FFmpeg operation itself, no slot"},
        {"BroadcastPage::takePicture", "posts (not in this build)"},
        {"BroadcastPage::pickMedia", "posts (not in this build)"},
        {"BroadcastPage::openChat", "posts (not in this build)"},
        {"BroadcastPage::stopLiveLocation", "posts (not in this build)"},
        {"BroadcastPage::shareLiveLocation", "posts (not in this build)"},
        {"PickRowTile::colourOf", "profiles: the pick row declares no colour slot"},
        {"BroadcastPage::openThread", "posts (not in this build)"},
        {"BroadcastPage::openGroup", "posts (not in this build)"},
        {"VeltoDeviceContacts::onSharePalette", "device contacts screens (not in this build)"},
        {"VeltoChat::ownTakers (find device)", "location, find device (not in this build)"},
        {"VeltoShareIn::composePost", "chat add-ons, share-in (not in this build)"},
        {"VeltoOne::places (create)", "create studio (not in this build)"},
        {"Notes::keepInAccount", "notes (not in this build)"},
        {"Notes::pickPerson", "notes (not in this build)"},
        {"Notes::nameOf", "notes (not in this build)"},
        {"Notes::pictureOf", "notes (not in this build)"},
        {"Notes::colourOf", "notes (not in this build)"},
        {"Notes::tell", "notes (not in this build)"},
        {"VeltoChatHooks::yourselfNote", "conversation page: declares no slot for the label beside Yourself"},
        {"VeltoCallAlerts::overLockScreen", "call screens (not in this build)"},
        {"CallRecording::mixAudio", "call recording (not in this build)"},
        {"CallRecording::mixVideo", "call recording (not in this build)"},
        {"MediaHooks::transcriber", "media layer: declares no transcriber slot"},
        {"voiceNoteTranscript", "chat add-ons, voice notes (not in this build)"},
        {"VeltoFindDevice::appName", "location, find device (not in this build)"},
        {"clipboardImageReader", "text tools: declare no clipboard picture slot"},
    };
    // Callers share this one list and can only read it, on the same terms as the table of rows.
    return table;
}

}  // namespace velto::startUpSlots
