/*
 * Looks up a signal's word in the preset tables by exact, case-sensitive match: "auto" finds
 * CallVideoQuality::automatic, while "automatic" or "Auto" finds none.
 */
#include "chat_advanced/src/calls/call_quality.h"

namespace velto {

std::optional<AudioQuality> audioQualityNamed(const QString& name) {
    for (const AudioPreset& preset : audioPresets)
        if (name == QLatin1String(preset.name)) return preset.quality;
    return std::nullopt;
}

std::optional<CallVideoQuality> videoQualityNamed(const QString& name) {
    for (const VideoPreset& preset : videoPresets)
        if (name == QLatin1String(preset.name)) return preset.quality;
    return std::nullopt;
}

}  // namespace velto
