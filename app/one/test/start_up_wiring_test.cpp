// The production start-up wiring: every hook slot of every subsystem's table is filled, and the
// slots that wait for subsystems not built yet are still empty. When a subsystem arrives, its
// wiring table fills its slots and they leave the waiting list below.
#include "account/src/services/friend_requests.h"
#include "account/src/services/login_practice.h"
#include "account/src/services/mutual_locations.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/after_sign_up_page.h"
#include "account/src/ui/friend_recovery_page.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/hooks/velto_chat_hooks.h"
#include "chat_ui/src/services/chat_media_store.h"
#include "media/src/media_hooks.h"
#include "media/src/platform_sharing.h"
#include "media/src/ui/media_viewer_page.h"
#include "members/src/ui/member_picture.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/service_wiring.h"
#include "pin_qr/src/pin_qr_page.h"
#include "silent_ping/src/velto_secret_pings.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include "ui/src/velto_no_zavevid_yet.h"

#include <QSet>
#include <gtest/gtest.h>
#include <iostream>

namespace velto {
namespace {

struct WaitingSlot {
    QString name;
    QString waitsFor;
    std::function<bool()> filled;
};

#define VELTO_WAITING(slot, subsystem) WaitingSlot{QStringLiteral(#slot), QStringLiteral(subsystem), [] { return wiring::holds(slot); }}

const std::vector<WaitingSlot>& waitingSlots() {
    static const std::vector<WaitingSlot> waiting{
        VELTO_WAITING(PinQrPage::sessionCodeTest, "session share"),
        VELTO_WAITING(PinQrPage::joinScannedSession, "session share"),
        VELTO_WAITING(PinQrPage::sessionScanner, "session share"),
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
        VELTO_WAITING(LoginPractice::openPracticePage, "account screens (sign-in page)"),
        VELTO_WAITING(FriendRecoveryPage::recoveryVideoRecorder, "camera capture"),
        VELTO_WAITING(VeltoSecretPings::ownPingAnswer, "location (find device)"),
        // Push messaging is not offered on this platform.
        VELTO_WAITING(VeltoNotifications::pushToken, "push messages"),
        VELTO_WAITING(VeltoChatHooks::yourselfRows, "notes (notes row)"),
        VELTO_WAITING(VeltoChatHooks::openZavevidMap, "posts (friends map)"),
        VELTO_WAITING(VeltoChatHooks::selfieCamera, "selfie camera"),
        VELTO_WAITING(VeltoChatHooks::recordVideoMessage, "selfie camera"),
        VELTO_WAITING(VeltoChatHooks::recordVoiceNote, "chat add-ons (voice notes)"),
        VELTO_WAITING(VeltoNotifications::onTappedInBackground, "call screens"),
        // The desktop has no status bar to hide and no way to take a still from a video.
        VELTO_WAITING(SelfieStatusBar::hooks.setHidden, "no status bar on this platform"),
        VELTO_WAITING(ChatMediaStore::videoPosterMaker, "no video stills on this platform"),
        VELTO_WAITING(ShareSheet::backend, "no share sheet on this platform"),
        VELTO_WAITING(PhotoLibrary::backend.saveVideo, "no photo library on this platform"),
        VELTO_WAITING(PhotoLibrary::backend.savePicture, "no photo library on this platform"),
        VELTO_WAITING(PhotoLibrary::backend.requestAddAccess, "no photo library on this platform"),
        VELTO_WAITING(MediaViewerPage::burnCaptions, "caption burning question"),
    };
    return waiting;
}

TEST(StartUpWiring, FillsEverySlotWhoseOwnerIsBuiltAndLeavesTheWaitingOnesEmpty) {
    wireServices();
    QSet<QString> wired;
    for (const SubsystemWiring& table : subsystemWirings()) {
        for (const HookSlot& slot : table.hookSlots) {
            const bool filled = slot.filled();
            std::cout << slot.name.toStdString() << ": " << (filled ? "filled" : "EMPTY") << " ("
                      << table.subsystem.toStdString() << ")\n";
            EXPECT_TRUE(filled) << slot.name.toStdString() << " of the " << table.subsystem.toStdString()
                                << " wiring is left empty";
            EXPECT_FALSE(wired.contains(slot.name)) << slot.name.toStdString() << " is wired twice";
            wired.insert(slot.name);
        }
    }
    for (const WaitingSlot& slot : waitingSlots()) {
        std::cout << slot.name.toStdString() << ": waits for " << slot.waitsFor.toStdString() << "\n";
        EXPECT_FALSE(slot.filled()) << slot.name.toStdString()
                                    << " is filled now: take it off the list of waiting slots";
        EXPECT_FALSE(wired.contains(slot.name)) << slot.name.toStdString()
                                                << " is in a wiring table: take it off the list of waiting slots";
    }
}

}  // namespace
}  // namespace velto
