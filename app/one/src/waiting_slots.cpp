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
#include "media/src/ui/media_viewer_page.h"
#include "media/src/ui/open_file_dialog.h"
#include "media/src/ui/save_file_to_device.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/camera_share.h"
#include "one/src/velto_one.h"
#include "platform/src/haptics.h"
#include "security/src/ui/approve_device_page.h"
#include "session_share/src/services/velto_sessions.h"
#include "transcriber/src/minute_transcriber.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include "zavevid/src/velto_zavevid.h"

namespace velto {

std::vector<WaitingSlot> waitingSlots() {
    using namespace subsystems;
    return {
        waiting(VELTO_SLOT(ChatMediaStore::hooks.videoPosterMaker), notOnThisPlatform),
        waiting(VELTO_SLOT(MediaViewerPage::hooks.burnCaptions), chatServices),
        waiting(VELTO_SLOT(PhotoLibrary::hooks.requestAddAccess), notOnThisPlatform),
        waiting(VELTO_SLOT(PhotoLibrary::hooks.savePicture), notOnThisPlatform),
        waiting(VELTO_SLOT(PhotoLibrary::hooks.saveVideo), notOnThisPlatform),
        waiting(VELTO_SLOT(SelfieStatusBar::hooks.setHidden), notOnThisPlatform),
        waiting(VELTO_SLOT(ShareSheet::hooks.backend), notOnThisPlatform),
        waiting(VELTO_SLOT(VeltoChatHooks::hooks.openAppSettings), notOnThisPlatform),
        waiting(VELTO_SLOT(VeltoNotifications::hooks.pushToken), notOnThisPlatform),
        waiting(VELTO_SLOT(FriendRecoveryPage::hooks.recoveryVideoRecorder), notOnThisPlatform),
        waiting(VELTO_SLOT(Haptics::hooks.vibrate), notOnThisPlatform),

        waiting(VELTO_SLOT(ApproveDevicePage::hooks.pictureChooser), notOnThisPlatform),
        waiting(VELTO_SLOT(MediaPlayer::hooks.factory), notOnThisPlatform),
        waiting(VELTO_SLOT(OpenFileDialog::hooks.chooser), notOnThisPlatform),
        waiting(VELTO_SLOT(OpenFileDialog::hooks.severalChooser), notOnThisPlatform),
        waiting(VELTO_SLOT(SaveFileDialog::hooks.chooser), notOnThisPlatform),
        waiting(VELTO_SLOT(SocialProvider::hooks.registered), notOnThisPlatform),
        waiting(VELTO_SLOT(VeltoNotifications::hooks.available), notOnThisPlatform),

        waiting(VELTO_SLOT(BroadcastHooks::hooks.camera), camera),
        waiting(VELTO_SLOT(CameraShare::hooks.pickChat), camera),
        waiting(VELTO_SLOT(CameraShare::hooks.saveToGallery), camera),
        waiting(VELTO_SLOT(CameraShare::hooks.shareFiles), camera),

        waiting(VELTO_SLOT(BroadcastHooks::hooks.library), chatAddOns),
        waiting(VELTO_SLOT(VeltoChatHooks::hooks.personSwitches), chatAddOns),
        waiting(VELTO_SLOT(VeltoZavevid::hooks.removedHandlers), chatAddOns),
    };
}

std::vector<WaitingSlot> filledLater() {
    using namespace subsystems;
    return {
        waiting(VELTO_SLOT(ApiClient::hooks.onSuspended), account),
        waiting(VELTO_SLOT(ApiClient::hooks.onUnauthorized), account),
        waiting(VELTO_SLOT(MinuteTranscriber::hooks.firstTranscriber), sound),
        waiting(VELTO_SLOT(VeltoOne::hooks.appName), shell),
        waiting(VELTO_SLOT(VeltoChatHooks::hooks.sharedWaiting), chatAddOns),
        waiting(VELTO_SLOT(ContactsCache::hooks.shared), contacts),
        waiting(VELTO_SLOT(BroadcastHooks::hooks.openMap), posts),
        waiting(VELTO_SLOT(TrustedContacts::hooks.shared), contacts),
        // Set while the home screen is up, by the contacts add-on's home hooks.
        waiting(VELTO_SLOT(VeltoSessions::hooks.openTab), contacts),
    };
}

}  // namespace velto
