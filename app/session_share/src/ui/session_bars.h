#pragma once
// The pinned chip that leads back to the running session from any other page: hosting, taking
// part as a guest, or a guest session left behind that can be joined again. It is worked out
// from the session holder every time the holder changes.
#include "ui/src/bars/pinned_chips.h"

#include <optional>

namespace velto {

class VeltoSessions;

class SessionBars {
public:
    // The app's source, over the app's one holder.
    static PinnedChipSource chipSource();
    static PinnedChipSource chipSourceOf(VeltoSessions& sessions);
    // The chip to show now, or none.
    static std::optional<PinnedChip> chipOf(VeltoSessions& sessions);
};

}  // namespace velto
