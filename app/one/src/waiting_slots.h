#pragma once
// The hook slots that start-up's wiring leaves empty, each with why. Every slot of every Hooks
// struct is either filled by a wiring table or on one of these lists; the start-up test checks
// both ways. A row says why in this system's own words: what this computer lacks, what this app
// leaves out, or the moment at run time that fills the slot. Its reason never names the part of
// the suite that would fill it: a slot whose filler is built belongs in that filler's table.
#include "one/src/wiring_table.h"

#include <QString>
#include <functional>
#include <vector>

namespace velto {

struct WaitingSlot {
    enum class Why {
        notOnThisPlatform,  // this computer has nothing to put there
        leftEmpty,          // this app fills it nowhere; its readers treat it as off
        roadToCome,         // its road is not built in this checkout yet
        runTime,            // filled later, at the moment the reason names
    };
    QString name;
    const void* slot = nullptr;
    std::function<bool()> holds;
    Why why = Why::leftEmpty;
    QString reason;
    // For a run-time row: whether start-up's own order fills it, at the add-ons' run, so the
    // start-up test can hold it to that.
    bool byAddOns = false;
};

template <typename Slot>
WaitingSlot waiting(wiring::SlotRef<Slot> ref, WaitingSlot::Why why, QString reason, bool byAddOns = false) {
    Slot* slot = ref.slot;
    return WaitingSlot{std::move(ref.name), slot, [slot] { return wiring::holds(*slot); }, why, std::move(reason),
                       byAddOns};
}

// Slots that stay empty after start-up: nothing on this computer, or nothing in this app.
std::vector<WaitingSlot> waitingSlots();

// Slots filled after start-up's wiring, at run time (the account when it loads, the home screen
// while it is up, the add-ons' set-up), each with that moment: empty or not after the wiring.
std::vector<WaitingSlot> filledLater();

}  // namespace velto
