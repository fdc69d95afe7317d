/*
 * Gives a clip its shown length and turns it to and from the project's JSON. copy goes through
 * toJson and fromJson, so a field that is missing from either is lost in duplicated and split
 * clips too. Where a key is absent, fromJson mostly falls back to the value a new CreateClip
 * starts with.
 */
#include "create/src/create_clip.h"

#include "create/src/create_json.h"

#include <algorithm>

namespace velto {

double CreateClip::length() const {
    // A cut from 2 to 2.04 lasts 0.1, and one whose end lies before its start also gives 0.1
    // rather than a negative length.
    if (kind == ClipKind::video) return std::max(trimEnd - trimStart, 0.1);
    return std::max(seconds, 0.5);
}

QColor CreateClip::wordsColour() const { return createJson::colourOf(textColour); }
QColor CreateClip::backgroundColour() const { return createJson::colourOf(background); }

CreateClip CreateClip::copy(const QString& newId) const {
    // Read without a check because toJson writes both the id and the kind that fromJson asks for.
    CreateClip copied = *fromJson(toJson());
    copied.id = newId;
    return copied;
}

Json CreateClip::toJson() const {
    Json clip = Json::object();
    clip["id"] = json::fromText(id);
    clip["kind"] = json::fromText(nameOf(kind));
    clip["file"] = json::fromText(file);
    clip["seconds"] = seconds;
    clip["sourceLength"] = sourceLength;
    clip["trimStart"] = trimStart;
    clip["trimEnd"] = trimEnd;
    clip["volume"] = volume;
    clip["filter"] = json::fromText(filter);
    clip["fill"] = fill;
    // Other kinds leave these out, so after reading they hold the defaults whatever they held
    // before.
    if (kind == ClipKind::text) {
        clip["text"] = json::fromText(text);
        clip["background"] = background;
        clip["textColour"] = textColour;
        clip["textSize"] = textSize;
        clip["bold"] = bold;
    }
    return clip;
}

std::optional<CreateClip> CreateClip::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const std::optional<QString> id = json::optionalText(value, "id");
    const std::optional<ClipKind> kind = clipKindNamed(json::text(value, "kind"));
    // An unknown kind drops the clip rather than turning it into a photo.
    if (!id || !kind) return std::nullopt;
    CreateClip clip;
    clip.id = *id;
    clip.kind = *kind;
    clip.file = json::text(value, "file");
    // The default already in clip serves as the fallback, here 3 seconds.
    clip.seconds = json::numberOr(value, "seconds", clip.seconds);
    clip.sourceLength = json::numberOr(value, "sourceLength", clip.sourceLength);
    clip.trimStart = json::numberOr(value, "trimStart", clip.trimStart);
    // A clip written before its cut was set ends where the file does.
    clip.trimEnd = json::numberOr(value, "trimEnd", json::numberOr(value, "sourceLength", 0));
    clip.volume = json::numberOr(value, "volume", clip.volume);
    clip.filter = json::text(value, "filter", clip.filter);
    clip.fill = json::flag(value, "fill", true);
    clip.text = json::text(value, "text");
    clip.background = createJson::argbOr(value, "background", clip.background);
    clip.textColour = createJson::argbOr(value, "textColour", clip.textColour);
    clip.textSize = json::numberOr(value, "textSize", clip.textSize);
    clip.bold = json::flag(value, "bold", true);
    return clip;
}

}  // namespace velto
