#include "one/src/service_wiring.h"

namespace velto {

std::vector<SubsystemWiring> subsystemWirings() {
    return {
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

void wireServices() {
    static bool wired = false;
    if (wired) return;
    wired = true;
    for (const SubsystemWiring& table : subsystemWirings())
        for (const HookSlot& slot : table.hookSlots) slot.fill();
}

}  // namespace velto
