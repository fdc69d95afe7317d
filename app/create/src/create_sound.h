#pragma once
// The sound under a create project besides its clips' own: the song (at most one) and the
// voice-overs. Their files follow the same rules as a clip's.
#include "toolkit_core/src/json_value.h"

#include <QString>
#include <optional>

namespace velto {

struct CreateMusic {
    QString file{};
    QString name{};  // as shown
    double length = 0;  // 0 when reading the song's length failed
    double from = 0;  // seconds into the song at which the post starts
    double volume = 0.8;
    bool fadeIn = true;
    bool fadeOut = true;
    bool repeat = true;  // starts again when it ends before the post does

    Json toJson() const;
    // None unless the value is an object with a string "file" and "name".
    static std::optional<CreateMusic> fromJson(const Json& value);

    bool operator==(const CreateMusic&) const = default;
};

struct CreateVoice {
    QString id{};
    QString file{};
    double length = 0;
    double start = 0;  // seconds from the post's start
    double volume = 1;

    Json toJson() const;
    // None unless the value is an object with a string "id" and "file".
    static std::optional<CreateVoice> fromJson(const Json& value);

    bool operator==(const CreateVoice&) const = default;
};

// Where in the song file the post's moment `playHead` falls: from `from`, and with `repeat` (and
// a known length) around the part after `from`, which counts as at least 1 s.
double createSongAt(const CreateMusic& music, double playHead);

}  // namespace velto
