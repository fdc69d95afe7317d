#pragma once
// What ffprobe tells about a media file: its format properties ("duration" in seconds as
// decimal text) and its streams with all their properties.
#include "toolkit_core/src/json_value.h"

#include <QString>
#include <optional>
#include <vector>

namespace velto {

struct ProbedStream {
    QString type;  // "video", "audio", ...
    std::optional<int> width;
    std::optional<int> height;
    QString sampleRate;  // as ffprobe writes it; empty when absent
    Json properties = Json::object();
};

struct MediaInformation {
    Json format = Json::object();
    std::vector<ProbedStream> streams;

    // From ffprobe's "-print_format json -show_format -show_streams" document.
    static MediaInformation fromProbe(const Json& document);
    const ProbedStream* firstStream(const QString& type) const;
};

}  // namespace velto
