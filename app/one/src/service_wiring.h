#pragma once
// The start-up wiring: the hook slots through which the subsystems reach each other, one table
// per subsystem (wire_*.cpp). The app's start-up and the headless client driver of the tests
// both call wireServices() and addChatTakers(), so both run the same wiring.
//
// A subsystem adds its wiring with one file, wire_<subsystem>.cpp, that defines its table, and
// one line in the list of tables in service_wiring.cpp.
#include "one/src/wiring_table.h"

#include <functional>
#include <qcoro/qcorotask.h>

#include <vector>

namespace velto {

class AppLifecycle;

// Every subsystem's table, in the order start-up fills them.
std::vector<SubsystemWiring> subsystemWirings();

// Fills every slot of every table; runs once per process, before the account loads (later
// calls do nothing).
void wireServices();

// The chat engine's takers of control lines from other members and the member's own devices:
// live-location ends first, then the call engine's signals, then silent pings (answering a
// friend's check and showing the answer to one's own). Added once, when the engine is first
// needed at sign-in; the client driver of the tests adds the same ones.
void addChatTakers();

// The whole wiring as the app's start-up runs it before the first frame: the pages of the route
// registry, the places this build shows, every subsystem's table, the create place and the page
// hooks filled from the registry.
void wireStartUp();

// What start-up leaves until 3 s after the first frame, so the first screens are not slowed.
struct AfterStartSteps {
    std::function<QCoro::Task<>()> loadCaptions;
    std::function<QCoro::Task<>()> installModel;
    // The caption settings and the default transcription model.
    static AfterStartSteps app();
};

// The transcription settings load, the after-start steps run 3 s after the first frame and the
// model is freed while the app is hidden; the app's start-up calls it once.
void followLifecycleWithTranscriber(AppLifecycle& lifecycle, AfterStartSteps steps);
void followLifecycleWithTranscriber();

// The tables, one per subsystem.
SubsystemWiring shellWiring();
SubsystemWiring accountWiring();
SubsystemWiring chatWiring();
SubsystemWiring chatPageWiring();
SubsystemWiring bannerWiring();
SubsystemWiring kitWiring();
SubsystemWiring mediaWiring();
SubsystemWiring callsWiring();
SubsystemWiring friendsWiring();
SubsystemWiring chatsWiring();
SubsystemWiring securityWiring();
SubsystemWiring profileWiring();
SubsystemWiring lineMenuWiring();
SubsystemWiring circlesWiring();
SubsystemWiring toolsWiring();
SubsystemWiring chatActionsWiring();
SubsystemWiring chatPinsWiring();
SubsystemWiring recoveryWiring();
SubsystemWiring transcriptsWiring();
SubsystemWiring batteryWiring();
SubsystemWiring contactsWiring();
SubsystemWiring placesWiring();
SubsystemWiring mapWiring();
SubsystemWiring soundWiring();
SubsystemWiring chatAddOnsWiring();
SubsystemWiring voiceNotesWiring();
SubsystemWiring moderationWiring();
SubsystemWiring broadcastWiring();
SubsystemWiring videoEditorsWiring();
SubsystemWiring cameraWiring();
SubsystemWiring deviceContactsWiring();
SubsystemWiring createWiring();
SubsystemWiring notesWiring();
SubsystemWiring sessionScreensWiring();
SubsystemWiring sessionsWiring();
// The notes row of the Yourself page, over that store.
struct YourselfRow;
class Notes;
YourselfRow notesRow(Notes& notes);

}  // namespace velto
