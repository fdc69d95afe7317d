#pragma once
// The sound and picture presets of a call: what each is called and what it sends. Both parties
// of a call agree on them through "quality" signals; through the server only the lower ones
// are allowed.
#include <QString>
#include <array>
#include <optional>

namespace velto {

enum class AudioQuality { superSaver, saver, standard, clearer, high, veryHigh, best };
enum class CallVideoQuality { superSaver, low, medium, automatic, high };

struct AudioPreset {
    AudioQuality quality;
    const char* name;  // the word of the "quality" signal
    const char* label;
    const char* description;
    int bitRate;  // bit/s
};

struct VideoPreset {
    CallVideoQuality quality;
    const char* name;
    const char* label;
    const char* description;
    int bitRate;
    double scaleDown;  // the picture is sent this many times smaller
};

inline constexpr std::array<AudioPreset, 7> audioPresets = {{
    {AudioQuality::superSaver, "superSaver", "Super data saver", "Speech only, the least data, 12 kb/s", 12000},
    {AudioQuality::saver, "saver", "Data saver", "Clear speech, little data, 16 kb/s", 16000},
    {AudioQuality::standard, "standard", "Standard", "As calls usually are, 32 kb/s", 32000},
    {AudioQuality::clearer, "clearer", "Clearer", "A clearer, richer voice, 48 kb/s", 48000},
    {AudioQuality::high, "high", "High", "A fuller voice, music behind it, 64 kb/s", 64000},
    {AudioQuality::veryHigh, "veryHigh", "Very high", "Near music quality, 92 kb/s", 92000},
    {AudioQuality::best, "best", "Best", "The most the call carries, 128 kb/s", 128000},
}};

inline constexpr std::array<VideoPreset, 5> videoPresets = {{
    {CallVideoQuality::superSaver, "superSaver", "Super data saver", "Quarter-size picture, 0.12 Mbps", 120000, 4.0},
    {CallVideoQuality::low, "low", "Data saver", "Half-size picture, 0.3 Mbps", 300000, 2.0},
    {CallVideoQuality::medium, "medium", "Medium", "Full picture, 0.8 Mbps", 800000, 1.0},
    {CallVideoQuality::automatic, "auto", "Automatic", "As the connection allows, up to 2.5 Mbps", 2500000, 1.0},
    {CallVideoQuality::high, "high", "High", "Sharpest, up to 4 Mbps", 4000000, 1.0},
}};

inline const AudioPreset& presetOf(AudioQuality quality) { return audioPresets[static_cast<size_t>(quality)]; }
inline const VideoPreset& presetOf(CallVideoQuality quality) { return videoPresets[static_cast<size_t>(quality)]; }

// The preset a signal's word names; none for a word that names none.
std::optional<AudioQuality> audioQualityNamed(const QString& name);
std::optional<CallVideoQuality> videoQualityNamed(const QString& name);

}  // namespace velto
