/*
 * Carries an overlay to and from JSON, filling absent optional fields from the struct's defaults.
 */
#include "create/src/create_overlay.h"

#include "create/src/create_json.h"

namespace velto {

QColor CreateOverlay::wordsColour() const { return createJson::colourOf(colour); }

Json CreateOverlay::toJson() const {
    Json overlay = Json::object();
    overlay["id"] = json::fromText(id);
    overlay["text"] = json::fromText(text);
    overlay["sticker"] = sticker;
    // Written as an unsigned number, so opaque white is 4294967295; argbOr reads it back through
    // 64 bits.
    overlay["colour"] = colour;
    overlay["style"] = json::fromText(nameOf(style));
    overlay["size"] = size;
    overlay["x"] = x;
    overlay["y"] = y;
    overlay["start"] = start;
    // Left out when unset, because a missing "end" means the overlay lasts until the post ends.
    if (end) overlay["end"] = *end;
    return overlay;
}

std::optional<CreateOverlay> CreateOverlay::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const std::optional<QString> id = json::optionalText(value, "id");
    const std::optional<QString> text = json::optionalText(value, "text");
    if (!id || !text) return std::nullopt;
    CreateOverlay overlay;
    overlay.id = *id;
    overlay.text = *text;
    overlay.sticker = json::flag(value, "sticker", false);
    overlay.colour = createJson::argbOr(value, "colour", overlay.colour);
    // An unknown or missing style falls back to shadow instead of losing the overlay.
    overlay.style = overlayStyleNamed(json::text(value, "style")).value_or(OverlayStyle::shadow);
    // Needs the sticker flag read above. In a frame 1280 high the fallback is 153.6 pixels for a
    // sticker and 57.6 for words.
    overlay.size = json::numberOr(value, "size", overlay.sticker ? stickerSize : wordsSize);
    overlay.x = json::numberOr(value, "x", overlay.x);
    overlay.y = json::numberOr(value, "y", overlay.y);
    overlay.start = json::numberOr(value, "start", overlay.start);
    overlay.end = json::number(value, "end");
    return overlay;
}

}  // namespace velto
