/*
 * Copies ffprobe's JSON document into plain fields and leaves defaults where parts are missing or
 * of the wrong kind, so callers have to check the optional width and height. Streams keep the
 * order of the document, which decides what firstStream finds.
 */
#include "ffmpeg/src/media_information.h"

#include "platform/src/json.h"

namespace velto {

MediaInformation MediaInformation::fromProbe(const Json& document) {
    MediaInformation information;
    if (auto format = json::object(document, "format"); format && format->is_object()) information.format = *format;
    if (auto streams = json::list(document, "streams"); streams && streams->is_array()) {
        for (const Json& properties : *streams) {
            if (!properties.is_object()) continue;
            ProbedStream stream;
            stream.type = json::text(properties, "codec_type");
            if (auto width = json::integer(properties, "width")) stream.width = int(*width);
            if (auto height = json::integer(properties, "height")) stream.height = int(*height);
            stream.sampleRate = json::text(properties, "sample_rate");
            // Kept whole, because rotationOf later reads tags and side data from it.
            stream.properties = properties;
            information.streams.push_back(std::move(stream));
        }
    }
    return information;
}

// The pointer leads into `streams`, so it is valid only while this object lives and the list is
// unchanged.
const ProbedStream* MediaInformation::firstStream(const QString& type) const {
    for (const auto& stream : streams)
        if (stream.type == type) return &stream;
    return nullptr;
}

}  // namespace velto
