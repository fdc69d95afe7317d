/*
 * Lists the hook slots that the wiring tables do not fill, in two groups: those that stay empty
 * and those that get their value while the app runs. Each row pairs a slot's name and address with
 * a reason and a check that looks at the live slot whenever it is called, so a row follows later
 * changes. Building the lists changes no slot, and each call builds its list anew. When a wiring
 * table starts to fill a slot, its row here has to go.
 */
#include "one/src/waiting_slots.h"

#include "account/src/services/social_provider.h"
#include "account/src/ui/friend_recovery_page.h"
#include "api_client/src/api_client.h"
#include "broadcast/src/ui/broadcast_hooks.h"
#include "chat_services/src/media/chat_media_store.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "device/src/contacts_cache.h"
#include "device/src/trusted_contacts.h"
#include "media/src/media_player.h"
#include "media/src/platform_sharing.h"
#include "media/src/ui/desktop_share_sheet.h"
#include "media/src/ui/media_viewer_page.h"
#include "media/src/ui/open_file_dialog.h"
#include "media/src/ui/save_file_to_device.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/velto_one.h"
#include "platform/src/haptics.h"
#include "security/src/ui/approve_device_page.h"
#include "session_share/src/services/velto_sessions.h"
#include "transcriber/src/minute_transcriber.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include "zavevid/src/velto_zavevid.h"

namespace velto {

// The kind of a row follows from what its empty slot means. The platform rows name something the
// computer lacks. The others name something the app does without, or a default that takes over,
// such as the system's file dialog or Qt Multimedia's player, so an empty slot there is a normal
// working state.
std::vector<WaitingSlot> waitingSlots() {
    using Why = WaitingSlot::Why;
    const auto platform = Why::notOnThisPlatform;
    const auto empty = Why::leftEmpty;
    // One text for the three PhotoLibrary rows. QString shares its data, so handing it to each row
    // by value does not duplicate the characters.
    const QString noPhotoLibrary = QStringLiteral("this computer has no photo library");
    // Serves the five dialog rows. A test that puts its own dialog into one of these slots changes
    // what that row's `holds` sees until the slot is cleared again.
    const QString ownDialog = QStringLiteral("empty, the computer's own file dialog opens; tests put theirs here");
    return {
        waiting(VELTO_SLOT(ChatMediaStore::hooks.videoPosterMaker), platform,
                QStringLiteral("this computer makes no poster stills of videos")),
        waiting(VELTO_SLOT(MediaViewerPage::hooks.burnCaptions), empty,
                QStringLiteral("no captions are burnt into a video that is saved or shared: it leaves as it is")),
        waiting(VELTO_SLOT(PhotoLibrary::hooks.requestAddAccess), platform, noPhotoLibrary),
        waiting(VELTO_SLOT(PhotoLibrary::hooks.savePicture), platform, noPhotoLibrary),
        waiting(VELTO_SLOT(PhotoLibrary::hooks.saveVideo), platform, noPhotoLibrary),
        waiting(VELTO_SLOT(SelfieStatusBar::hooks.setHidden), platform,
                QStringLiteral("a desktop window has no system bars to hide")),
        waiting(VELTO_SLOT(VeltoChatHooks::hooks.openAppSettings), platform,
                QStringLiteral("this computer cannot open an app's system settings")),
        waiting(VELTO_SLOT(VeltoNotifications::hooks.pushToken), platform,
                QStringLiteral("this computer has no push messaging")),
        waiting(VELTO_SLOT(VeltoNotifications::hooks.available), platform,
                QStringLiteral("this computer has no push messaging")),
        waiting(VELTO_SLOT(FriendRecoveryPage::hooks.recoveryVideoRecorder), platform,
                QStringLiteral("this computer has no video recorder")),
        waiting(VELTO_SLOT(Haptics::hooks.vibrate), platform, QStringLiteral("this computer cannot vibrate")),
        waiting(VELTO_SLOT(SocialProvider::hooks.registered), platform,
                QStringLiteral("this computer has no social sign-in providers")),

        waiting(VELTO_SLOT(ApproveDevicePage::hooks.pictureChooser), empty, ownDialog),
        waiting(VELTO_SLOT(OpenFileDialog::hooks.chooser), empty, ownDialog),
        waiting(VELTO_SLOT(OpenFileDialog::hooks.severalChooser), empty, ownDialog),
        waiting(VELTO_SLOT(SaveFileDialog::hooks.chooser), empty, ownDialog),
        waiting(VELTO_SLOT(DesktopShareSheet::hooks.folderChooser), empty, ownDialog),
        waiting(VELTO_SLOT(MediaPlayer::hooks.factory), empty,
                QStringLiteral("empty, players are Qt Multimedia's; tests put their fake player here")),
        waiting(VELTO_SLOT(VeltoChatHooks::hooks.personSwitches), empty,
                QStringLiteral("no feature of this app registers a switch per person")),
    };
}

// A row here does not promise an empty slot after the wiring. The app's name is there before
// start-up begins, while `openTab` is filled when the home screen starts and cleared when it ends,
// so it can be empty again later. That is why most rows keep `byAddOns` at its default of false:
// no fixed point of start-up finds them filled.
std::vector<WaitingSlot> filledLater() {
    const auto later = WaitingSlot::Why::runTime;
    // This reason goes with the final `true` in the rows that use it. Those slots have a known
    // moment, the run of the add-ons, after which they can be expected to hold a value;
    // `VeltoOneContacts::setUp`, for one, sets the shared cache and the trusted contacts. A new
    // row filled at that point needs both the text and the flag.
    const QString contactsSetUp = QStringLiteral("as start-up runs the add-ons, after the wiring");
    return {
        waiting(VELTO_SLOT(ApiClient::hooks.onSuspended), later, QStringLiteral("when the account loads")),
        waiting(VELTO_SLOT(ApiClient::hooks.onUnauthorized), later, QStringLiteral("when the account loads")),
        waiting(VELTO_SLOT(MinuteTranscriber::hooks.firstTranscriber), later,
                QStringLiteral("on the first transcription of a range")),
        waiting(VELTO_SLOT(VeltoOne::hooks.appName), later, QStringLiteral("by the entry point, before start-up")),
        waiting(VELTO_SLOT(VeltoChatHooks::hooks.sharedWaiting), later,
                QStringLiteral("while something shared into the app waits for its conversation to open")),
        waiting(VELTO_SLOT(BroadcastHooks::hooks.openMap), later, QStringLiteral("while the home screen is up")),
        waiting(VELTO_SLOT(VeltoSessions::hooks.openTab), later, QStringLiteral("while the home screen is up")),
        waiting(VELTO_SLOT(ContactsCache::hooks.shared), later, contactsSetUp, true),
        waiting(VELTO_SLOT(TrustedContacts::hooks.shared), later, contactsSetUp, true),
        waiting(VELTO_SLOT(VeltoZavevid::hooks.removedHandlers), later, contactsSetUp, true),
    };
}

}  // namespace velto
