#pragma once
// Which recordings are transcribed in shared pieces by the devices that hold the line (videos,
// video notes, call recordings and voice notes over a minute) rather than in one go here.
#include "chat_simple/src/models/chat_line.h"

namespace velto {

struct SplitTranscripts {
    static bool splits(const ChatLine& line);
};

}  // namespace velto
