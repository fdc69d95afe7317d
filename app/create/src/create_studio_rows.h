#pragma once
// What the create studio lists under its canvas, worked out from the project: the layer chips,
// the post tools and the tools of the selected clip, each with the words and icon it shows.
#include "create/src/create_project.h"

#include <QString>
#include <vector>

namespace velto {

enum class CreateTool {
    text, sticker, sound, captions, words, shape, cover,  // the post's
    clipWords, cut, settings, split, filter, fullEdit, clipCover, copy, remove,  // the selected clip's
};

struct CreateToolRow {
    CreateTool tool;
    QString label;
    QString icon;
    bool operator==(const CreateToolRow&) const = default;
};

enum class CreateChipKind { overlay, song, voices, captions, words };

struct CreateChip {
    CreateChipKind kind;
    QString text;
    QString icon;
    QString overlayId{};  // for an overlay's chip
    bool operator==(const CreateChip&) const = default;
};

// Always shown: Text, Sticker, Music or Sound, Captions, Words and links, Shape, Cover.
std::vector<CreateToolRow> createPostTools(const CreateProject& project);
// The tools that fit the clip's kind, in their order.
std::vector<CreateToolRow> createClipTools(ClipKind kind);
// One chip per overlay, then the song, the voice-overs, the captions and the words.
std::vector<CreateChip> createLayerChips(const CreateProject& project);

// The words of a tile: a text screen's words or "Aa"; empty for photos and videos.
QString createTileWords(const CreateClip& clip);
// "Photo 2 of 3, 3.0 s": a tile's name for screen readers.
QString createTileName(const CreateClip& clip, int index, int count);

}  // namespace velto
