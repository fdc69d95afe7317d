/*
 * Builds a draft's index entry from its whole project and carries it to and from JSON, so the list
 * can be shown without opening each project. The cover clip decides what the entry shows: a text
 * screen gives its words and background, another kind gives the picture path the caller hands in.
 * Reading back demands an id, a name and a time of change; the other fields fall back to a default
 * or to none.
 */
#include "create/src/create_draft_info.h"

#include "create/src/create_json.h"

#include <algorithm>

namespace velto {

// The pointer leads into the project's own clips, so it is good only while the project lives and
// its clip list stays unchanged. A `coverClip` id that matches no clip falls through to the first
// clip.
const CreateClip* CreateDraftInfo::coverOf(const CreateProject& project) {
    if (project.coverClip) {
        auto cover = std::find_if(project.clips.begin(), project.clips.end(),
                                  [&](const CreateClip& clip) { return clip.id == *project.coverClip; });
        if (cover != project.clips.end()) return &*cover;
    }
    return project.clips.empty() ? nullptr : &project.clips.front();
}

CreateDraftInfo CreateDraftInfo::of(const CreateProject& project, const std::optional<QString>& thumb) {
    CreateDraftInfo info;
    info.id = project.id;
    info.name = project.name;
    info.changed = project.changed;
    info.seconds = project.total();
    info.clips = int(project.clips.size());
    info.published = project.published;
    const CreateClip* cover = coverOf(project);
    if (cover && cover->kind != ClipKind::text) info.thumb = thumb;
    info.thumbIsVideo = cover && cover->kind == ClipKind::video;
    if (cover && cover->kind == ClipKind::text) {
        info.thumbText = cover->text;
        info.thumbColour = cover->background;
    }
    return info;
}

Json CreateDraftInfo::toJson() const {
    Json entry = Json::object();
    entry["id"] = json::fromText(id);
    entry["name"] = json::fromText(name);
    entry["changed"] = createJson::millisOf(changed);
    entry["seconds"] = seconds;
    entry["clips"] = clips;
    // An optional that is none leaves its key out instead of writing a null, and fromJson reads
    // the absent key back as none.
    if (published) entry["published"] = createJson::millisOf(*published);
    if (thumb) entry["thumb"] = json::fromText(*thumb);
    entry["thumbIsVideo"] = thumbIsVideo;
    entry["thumbText"] = json::fromText(thumbText);
    entry["thumbColour"] = thumbColour;
    return entry;
}

std::optional<CreateDraftInfo> CreateDraftInfo::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const std::optional<QString> id = json::optionalText(value, "id");
    const std::optional<QString> name = json::optionalText(value, "name");
    const std::optional<QDateTime> changed = createJson::optionalTime(value, "changed");
    // These three cannot be defaulted: the id finds the draft and the time gives its place in the
    // newest-first list.
    if (!id || !name || !changed) return std::nullopt;
    CreateDraftInfo info;
    info.id = *id;
    info.name = *name;
    info.changed = *changed;
    info.seconds = json::numberOr(value, "seconds", 0);
    info.clips = int(json::integerOr(value, "clips", 0));
    info.published = createJson::optionalTime(value, "published");
    info.thumb = json::optionalText(value, "thumb");
    info.thumbIsVideo = json::flag(value, "thumbIsVideo", false);
    info.thumbText = json::text(value, "thumbText");
    info.thumbColour = createJson::argbOr(value, "thumbColour", 0);
    return info;
}

}  // namespace velto
