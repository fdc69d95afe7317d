#pragma once
// The hook slots that wait for a subsystem this build does not have yet, each with the subsystem
// that will fill it. Every slot of every Hooks struct is either filled by start-up or on this
// list; the start-up test checks both ways. When a subsystem comes, its slots move from here to
// its wiring table.
#include "one/src/wiring_table.h"

#include <QString>
#include <functional>
#include <vector>

namespace velto {

// A subsystem of the suite by its number; 0 stands for the platform, where this build has none.
struct Subsystem {
    int number = 0;
    const char* name = "";
};

namespace subsystems {
inline constexpr Subsystem notOnThisPlatform{0, "nothing on this platform"};
inline constexpr Subsystem shell{1, "app shell and server access"};
inline constexpr Subsystem account{2, "account service, device keys and end-to-end encryption"};
inline constexpr Subsystem sound{8, "sound: recording, transcription, audio editor"};
inline constexpr Subsystem camera{9, "camera, selfie and face filters"};
inline constexpr Subsystem location{10, "location: map, places, find device, battery sharing"};
inline constexpr Subsystem chatServices{13, "chat services: media store, transcripts, captions"};
inline constexpr Subsystem callEngine{16, "call engine and direct peer links"};
inline constexpr Subsystem chatAddOns{17, "chat add-on features"};
inline constexpr Subsystem contacts{18, "contacts model and device data"};
inline constexpr Subsystem deviceContacts{20, "device contacts screens"};
inline constexpr Subsystem posts{21, "posts"};
inline constexpr Subsystem sessionShare{22, "session share core"};
inline constexpr Subsystem sessionScreens{23, "session share screens"};
inline constexpr Subsystem notes{24, "notes and documents"};
inline constexpr Subsystem create{25, "create studio"};
}  // namespace subsystems

struct WaitingSlot {
    QString name;
    const void* slot = nullptr;
    std::function<bool()> holds;
    Subsystem filledBy;
};

// The row of a slot that waits for `filledBy`.
template <typename Slot>
WaitingSlot waiting(wiring::SlotRef<Slot> ref, Subsystem filledBy) {
    Slot* slot = ref.slot;
    return WaitingSlot{std::move(ref.name), slot, [slot] { return wiring::holds(*slot); }, filledBy};
}

std::vector<WaitingSlot> waitingSlots();

// Slots that a built subsystem fills after start-up's wiring, at run time (the account when it
// loads, the entry point, a transcriber on its first run): empty or not after the wiring.
std::vector<WaitingSlot> filledLater();

}  // namespace velto
