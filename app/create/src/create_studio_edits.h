#pragma once
// The edits the create studio makes on its project itself, behind its Add button, its tools, its
// canvas and its strip: new clips and overlays, split, copy, delete and undo, the cover, the
// shape and the name. Each works on the project and the studio's place in it (the play head
// and the selected clip); the page runs its one change step after each.
#include "create/src/create_project.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace velto {

// Where the studio stands in its project.
struct CreateStudioPlace {
    double playHead = 0;  // kept within 0 and the project's total
    std::optional<QString> selectedClipId{};
};

// A clip taken out of the strip and the index it had, for "Undo".
struct CreateTakenClip {
    CreateClip clip;
    int index = 0;
};

enum class CreateSplit { nothing, tooClose, done };

namespace createStudio {

// The shortest part a split may leave on either side of the play head.
inline constexpr double splitFloor = 0.3;
// The longest first cut of an added video.
inline constexpr double firstCut = 60;

// Tidies the project and keeps the play head within it; the start of every change step.
void settle(CreateProject& project, CreateStudioPlace& place);

// The selected clip, when it is still in the project.
const CreateClip* selectedClip(const CreateProject& project, const CreateStudioPlace& place);

// A photo or video kept as `file` in the draft folder; `length` is a video's length.
CreateClip mediaClip(CreateProject& project, ClipKind kind, const QString& file, double length);
// An empty text screen.
CreateClip textScreen(CreateProject& project);

// Puts the clip right after the selected one, or last with none selected, selects it and moves
// the play head to its start.
void insert(CreateProject& project, CreateStudioPlace& place, CreateClip clip);

// Removes the text screen when its words are empty after trimming and selects the last clip (or
// none); true when it went.
bool dropIfWordless(CreateProject& project, CreateStudioPlace& place, const QString& clipId);

// A words or sticker overlay over the clip under the play head, appended to the overlays; none
// without clips.
std::optional<CreateOverlay> addOverlay(CreateProject& project, double playHead, bool sticker);
// Removes the overlay when its text is empty after trimming; true when it went.
bool dropOverlayIfEmpty(CreateProject& project, const QString& overlayId);
void removeOverlay(CreateProject& project, const QString& overlayId);

// Splits the clip under the play head there; the second part is selected.
CreateSplit split(CreateProject& project, CreateStudioPlace& place);
// A copy right after the clip, selected; false when the clip is not in the project.
bool duplicate(CreateProject& project, CreateStudioPlace& place, const QString& clipId);
// Takes the clip out and selects the one now at its index, else the last, else none.
std::optional<CreateTakenClip> takeOut(CreateProject& project, CreateStudioPlace& place, const QString& clipId);
// Puts the clip back at its index (at the end when the strip is now shorter) and selects it.
void putBack(CreateProject& project, CreateStudioPlace& place, CreateTakenClip taken);
// Moves the clip at `from` to `to`, counted after it was taken out; false when nothing moved.
bool move(CreateProject& project, int from, int to);

// "png" for bytes that open as a PNG, else "jpg": how an edited photo is kept.
QString keptExtension(const QByteArray& bytes);

// The clip at the play head becomes the cover; false when the clip is not in the project.
bool setCover(CreateProject& project, double playHead, const QString& clipId);
void clearCover(CreateProject& project);

// At most this many characters in a draft's name.
inline constexpr int nameLimit = 60;
// Takes the answer as the new name unless it is blank; true when the name changed.
bool rename(CreateProject& project, const QString& answer);

}  // namespace createStudio

}  // namespace velto
