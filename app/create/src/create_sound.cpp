/*
 * Carries the song and the voice-overs to and from JSON, and turns a moment of the post into a
 * position in the song file. Reading refuses an entry without its identifying strings but fills in
 * other missing values, so an incomplete entry still loads.
 */
#include "create/src/create_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/src/json.h"

namespace velto {

Json CreateMusic::toJson() const {
    Json music = Json::object();
    music["file"] = json::fromText(file);
    music["name"] = json::fromText(name);
    music["length"] = length;
    music["from"] = from;
    music["volume"] = volume;
    music["fadeIn"] = fadeIn;
    music["fadeOut"] = fadeOut;
    music["repeat"] = repeat;
    return music;
}

std::optional<CreateMusic> CreateMusic::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const std::optional<QString> file = json::optionalText(value, "file");
    const std::optional<QString> name = json::optionalText(value, "name");
    if (!file || !name) return std::nullopt;
    // Starts from the struct's defaults, which serve as the fallbacks below: without a "volume"
    // the song plays at 0.8.
    CreateMusic music;
    music.file = *file;
    music.name = *name;
    music.length = json::numberOr(value, "length", music.length);
    music.from = json::numberOr(value, "from", music.from);
    music.volume = json::numberOr(value, "volume", music.volume);
    music.fadeIn = json::flag(value, "fadeIn", true);
    music.fadeOut = json::flag(value, "fadeOut", true);
    music.repeat = json::flag(value, "repeat", true);
    return music;
}

Json CreateVoice::toJson() const {
    Json voice = Json::object();
    voice["id"] = json::fromText(id);
    voice["file"] = json::fromText(file);
    voice["length"] = length;
    voice["start"] = start;
    voice["volume"] = volume;
    return voice;
}

std::optional<CreateVoice> CreateVoice::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const std::optional<QString> id = json::optionalText(value, "id");
    const std::optional<QString> file = json::optionalText(value, "file");
    if (!id || !file) return std::nullopt;
    CreateVoice voice;
    voice.id = *id;
    voice.file = *file;
    voice.length = json::numberOr(value, "length", voice.length);
    voice.start = json::numberOr(value, "start", voice.start);
    voice.volume = json::numberOr(value, "volume", voice.volume);
    return voice;
}

double createSongAt(const CreateMusic& music, double playHead) {
    // With length 60 and from 20 the repeated part is 40 s, so playHead 50 gives 20 + 10 = 30. The
    // floor of 1 keeps the divisor above zero when from is at or past the song's end.
    if (music.repeat && music.length > 0) return music.from + std::fmod(playHead, std::max(music.length - music.from, 1.0));
    // Without repeat, or with length 0, nothing wraps, so the result may lie beyond the song's
    // end.
    return music.from + playHead;
}

}  // namespace velto
