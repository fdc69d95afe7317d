#pragma once
// Turns a device speech engine's segments into caption cues. The engine answers a list of
// segment maps, each optionally with "text", "startMs", "endMs" and "words" (maps of "text" and
// "ms"); words are grouped into cues of at most nine words that break at pauses, and segments
// without words become one cue each or share the length between their texts.
#include "media/src/timed_words.h"
#include "toolkit_core/src/json_value.h"

#include <chrono>
#include <vector>

namespace velto {

// `segments` is the engine's list (anything else gives no cues); every time is clamped to
// 0 … `length`.
std::vector<TimedWords> cuesFromSegments(const Json& segments, std::chrono::milliseconds length);

}  // namespace velto
