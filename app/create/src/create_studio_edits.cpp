/*
 * Holds the studio's edits as plain functions that change a project and, where the selection or
 * play head is involved, the place beside it. Clips are found by id and changed by index, and
 * edits that add a clip select it. The edits do not call settle() themselves, so overlays,
 * captions, cover and play head may lie outside the post until it runs.
 */
#include "create/src/create_studio_edits.h"

#include <algorithm>

namespace velto::createStudio {

namespace {

int indexOf(const CreateProject& project, const QString& clipId) {
    for (int i = 0; i < int(project.clips.size()); ++i)
        if (project.clips[i].id == clipId) return i;
    return -1;
}

void selectLast(const CreateProject& project, CreateStudioPlace& place) {
    if (project.clips.empty())
        place.selectedClipId.reset();
    else
        place.selectedClipId = project.clips.back().id;
}

// Puts the clip at the index and makes it the selected one.
void placeAt(CreateProject& project, CreateStudioPlace& place, int index, CreateClip clip) {
    // The id is read before the clip is moved into the strip.
    place.selectedClipId = clip.id;
    project.clips.insert(project.clips.begin() + index, std::move(clip));
}

}  // namespace

void settle(CreateProject& project, CreateStudioPlace& place) {
    // Tidied first, so that the play head is then held to the total of the finished project.
    project.tidy();
    place.playHead = std::clamp(place.playHead, 0.0, project.total());
}

// The pointer leads into the project's clip list, so it must not be kept across an edit that adds
// or removes clips.
const CreateClip* selectedClip(const CreateProject& project, const CreateStudioPlace& place) {
    if (!place.selectedClipId) return nullptr;
    const int index = indexOf(project, *place.selectedClipId);
    return index < 0 ? nullptr : &project.clips[index];
}

CreateClip mediaClip(CreateProject& project, ClipKind kind, const QString& file, double length) {
    CreateClip clip{.id = project.nextId(), .kind = kind, .file = file};
    if (kind == ClipKind::video) {
        clip.sourceLength = length;
        // A video longer than firstCut starts out trimmed to it; sourceLength keeps the full
        // length.
        clip.trimEnd = std::min(length, firstCut);
    }
    return clip;
}

CreateClip textScreen(CreateProject& project) { return CreateClip{.id = project.nextId(), .kind = ClipKind::text}; }

void insert(CreateProject& project, CreateStudioPlace& place, CreateClip clip) {
    // A selected id that is no longer in the strip counts as no selection, and the clip goes to
    // the end.
    const int selected = place.selectedClipId ? indexOf(project, *place.selectedClipId) : -1;
    const int index = selected < 0 ? int(project.clips.size()) : selected + 1;
    placeAt(project, place, index, std::move(clip));
    // Worked out after the insertion, so the play head lands on the new clip's first moment.
    place.playHead = project.startOf(project.clips[index]);
}

bool dropIfWordless(CreateProject& project, CreateStudioPlace& place, const QString& clipId) {
    const int index = indexOf(project, clipId);
    if (index < 0 || !project.clips[index].text.trimmed().isEmpty()) return false;
    project.clips.erase(project.clips.begin() + index);
    selectLast(project, place);
    return true;
}

std::optional<CreateOverlay> addOverlay(CreateProject& project, double playHead, bool sticker) {
    const std::optional<CreateClipAt> at = project.clipAt(playHead);
    if (!at) return std::nullopt;
    // The overlay spans the whole clip under the play head, wherever in it the play head stands:
    // on a clip from 4 to 7 it is shown from 4 to 7.
    const double start = project.startOf(*at->clip);
    const double end = start + at->clip->length();
    CreateOverlay overlay{.id = project.nextId(),
                          .text = sticker ? QStringLiteral("😂") : QString(),
                          .sticker = sticker,
                          .size = sticker ? CreateOverlay::stickerSize : CreateOverlay::wordsSize,
                          .x = 0.5,
                          .y = sticker ? 0.45 : 0.25,
                          .start = start,
                          .end = end};
    project.overlays.push_back(overlay);
    return overlay;
}

bool dropOverlayIfEmpty(CreateProject& project, const QString& overlayId) {
    return std::erase_if(project.overlays, [&](const CreateOverlay& overlay) {
               return overlay.id == overlayId && overlay.text.trimmed().isEmpty();
           }) > 0;
}

void removeOverlay(CreateProject& project, const QString& overlayId) {
    std::erase_if(project.overlays, [&](const CreateOverlay& overlay) { return overlay.id == overlayId; });
}

CreateSplit split(CreateProject& project, CreateStudioPlace& place) {
    const std::optional<CreateClipAt> at = project.clipAt(place.playHead);
    if (!at) return CreateSplit::nothing;
    const double offset = at->offset;
    // Both halves must be at least splitFloor long, so a cut too near either end is refused before
    // anything changes.
    if (offset < splitFloor || at->clip->length() - offset < splitFloor) return CreateSplit::tooClose;
    CreateClip& clip = project.clips[at->index];
    // Copied while the clip is still whole, so the second half keeps the original end. Both halves
    // must be finished before placeAt, whose insertion can leave this reference dangling.
    CreateClip second = clip.copy(project.nextId());
    if (clip.kind == ClipKind::video) {
        // A cut at offset 3 in a video trimmed from 2 to 9 gives 2 to 5 and 5 to 9.
        clip.trimEnd = clip.trimStart + offset;
        second.trimStart = clip.trimEnd;
    } else {
        // The rest is taken before the first half is shortened: 5 s cut at 2 leaves 2 and 3.
        second.seconds = clip.seconds - offset;
        clip.seconds = offset;
    }
    placeAt(project, place, at->index + 1, std::move(second));
    return CreateSplit::done;
}

bool duplicate(CreateProject& project, CreateStudioPlace& place, const QString& clipId) {
    const int index = indexOf(project, clipId);
    if (index < 0) return false;
    placeAt(project, place, index + 1, project.clips[index].copy(project.nextId()));
    return true;
}

std::optional<CreateTakenClip> takeOut(CreateProject& project, CreateStudioPlace& place, const QString& clipId) {
    const int index = indexOf(project, clipId);
    if (index < 0) return std::nullopt;
    CreateTakenClip taken{project.clips[index], index};
    project.clips.erase(project.clips.begin() + index);
    // After the erase the same index holds the following clip, which becomes the selected one; if
    // the last clip was taken, the new last one is selected, or none in an empty strip.
    if (index < int(project.clips.size()))
        place.selectedClipId = project.clips[index].id;
    else
        selectLast(project, place);
    return taken;
}

void putBack(CreateProject& project, CreateStudioPlace& place, CreateTakenClip taken) {
    // The strip may have shrunk since: a clip taken from index 4 goes to the end of a strip of
    // two.
    const int index = std::min(taken.index, int(project.clips.size()));
    placeAt(project, place, index, std::move(taken.clip));
}

bool move(CreateProject& project, int from, int to) {
    const int count = int(project.clips.size());
    if (from < 0 || from >= count) return false;
    // The target is the index after the move, so in A, B, C moving 0 to 2 gives B, C, A. A target
    // outside the strip means its nearest end.
    to = std::clamp(to, 0, count - 1);
    if (to == from) return false;
    CreateClip clip = std::move(project.clips[from]);
    project.clips.erase(project.clips.begin() + from);
    project.clips.insert(project.clips.begin() + to, std::move(clip));
    return true;
}

QString keptExtension(const QByteArray& bytes) {
    // 137 and 80 are the first two bytes of the PNG signature; anything else, even empty data, is
    // named jpg.
    const bool png = bytes.size() >= 5 && quint8(bytes[0]) == 137 && quint8(bytes[1]) == 80;
    return png ? QStringLiteral("png") : QStringLiteral("jpg");
}

bool setCover(CreateProject& project, double playHead, const QString& clipId) {
    const int index = indexOf(project, clipId);
    if (index < 0) return false;
    const CreateClip& clip = project.clips[index];
    project.coverClip = clip.id;
    // Turned from post time into time within the clip: for a clip from 4 to 7, a play head at 5.5
    // gives 1.5 and one at 9 gives 3.
    project.coverAt = std::clamp(playHead - project.startOf(clip), 0.0, clip.length());
    return true;
}

void clearCover(CreateProject& project) {
    project.coverClip.reset();
    project.coverFirst = false;
}

bool rename(CreateProject& project, const QString& answer) {
    // Trimmed again after the cut, which may fall just behind a space.
    const QString name = answer.trimmed().left(nameLimit).trimmed();
    if (name.isEmpty()) return false;
    project.name = name;
    return true;
}

}  // namespace velto::createStudio
