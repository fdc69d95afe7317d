/*
 * Runs the hook tables of the subsystems and adds the chat engine's extra message takers.
 * wireServices walks the list from subsystemWirings and calls fill on each slot, so the order of
 * that list is the order of filling. addChatTakers is a separate step with a flag of its own.
 */
#include "one/src/service_wiring.h"

#include "chat_advanced/src/calls/install_calls.h"
#include "chat_advanced/src/location/install_live_location.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "one/src/velto_one_contacts.h"
#include "silent_ping/src/velto_secret_pings.h"

namespace velto {

std::vector<SubsystemWiring> subsystemWirings() {
    return {
        // First: the contacts add their places beside the built-in ones before the others look.
        VeltoOneContacts::wiring(),
        shellWiring(),
        accountWiring(),
        chatWiring(),
        chatPageWiring(),
        bannerWiring(),
        kitWiring(),
        callsWiring(),
        mediaWiring(),
        friendsWiring(),
        chatsWiring(),
        securityWiring(),
        profileWiring(),
        lineMenuWiring(),
        circlesWiring(),
        toolsWiring(),
        chatActionsWiring(),
        chatPinsWiring(),
        recoveryWiring(),
        transcriptsWiring(),
        batteryWiring(),
        contactsWiring(),
        placesWiring(),
        mapWiring(),
        soundWiring(),
        chatAddOnsWiring(),
        voiceNotesWiring(),
        moderationWiring(),
        broadcastWiring(),
        videoEditorsWiring(),
        cameraWiring(),
        deviceContactsWiring(),
        createWiring(),
        notesWiring(),
        sessionScreensWiring(),
        sessionsWiring(),
    };
}

// Without the flag a second call would append the ping taker again, and one message would be
// handed to it twice.
void addChatTakers() {
    static bool added = false;
    if (added) return;
    added = true;
    installLiveLocation();
    installCalls();
    VeltoChat::instance().otherTakers.push_back(
        [](const ServerMessage& message) { return VeltoSecretPings::instance().take(message); });
}

void wireServices() {
    static bool wired = false;
    if (wired) return;
    // Set before the loop, so a call that comes back here from inside a slot's fill returns at
    // once instead of starting the tables over.
    wired = true;
    for (const SubsystemWiring& table : subsystemWirings())
        for (const HookSlot& slot : table.hookSlots) slot.fill();
}

}  // namespace velto
