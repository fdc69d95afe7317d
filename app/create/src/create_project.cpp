/*
 * Answers what a create project shows at a given second, brings its parts back in line with its
 * clips, and carries it to and from JSON. Clips play end to end and store no start, so starts and
 * the total are summed from their lengths on each call. Overlays, voices and captions keep their
 * own times, which tidy fits to that total.
 */
#include "create/src/create_project.h"

#include "create/src/create_json.h"
#include "toolkit_core/src/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace velto {

namespace {

// Overlays count as shown a millisecond before their start and after their end, so a frame
// painted at a rounded time still finds them.
constexpr double overlayGive = 0.001;

// Cuts towards zero, so 1,999 microseconds count as 1 millisecond.
qint64 wholeMillis(std::chrono::microseconds time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
}

template <typename Record>
Json listJson(const std::vector<Record>& records) {
    Json list = Json::array();
    for (const Record& record : records) list.push_back(record.toJson());
    return list;
}

// A missing key or a value that is not an array gives an empty list. An entry its record refuses
// is skipped alone, and the rest keep their order.
template <typename Record>
std::vector<Record> listOf(const Json& project, std::string_view key) {
    std::vector<Record> records;
    const Json* entries = json::member(project, key);
    if (!entries || !entries->is_array()) return records;
    for (const Json& entry : *entries)
        if (std::optional<Record> record = Record::fromJson(entry)) records.push_back(std::move(*record));
    return records;
}

}  // namespace

CreateProject::CreateProject(QString id, QString name, std::optional<QDateTime> created,
                             std::optional<QDateTime> changed)
    : id(std::move(id)), name(std::move(name)), created(created.value_or(createJson::now())),
      changed(changed.value_or(createJson::now())) {}

double CreateProject::total() const {
    double sum = 0;
    for (const CreateClip& clip : clips) sum += clip.length();
    return sum;
}

// Matches by address or by id, so a copy of a clip is found too. A clip that is not in the project
// gets the total, as if it followed the last one.
double CreateProject::startOf(const CreateClip& clip) const {
    double start = 0;
    for (const CreateClip& each : clips) {
        if (&each == &clip || each.id == clip.id) return start;
        start += each.length();
    }
    return start;
}

// A boundary belongs to the later clip. With clips of 3 s and 2 s, t = 3 gives index 1 at 0 s; t =
// 9 also gives index 1, with its 6 s clamped to 2. The loop stops short of the last clip, so a
// time past the end stays there, and a negative time gives the first clip at 0.
std::optional<CreateClipAt> CreateProject::clipAt(double t) const {
    if (clips.empty()) return std::nullopt;
    double start = 0;
    int index = 0;
    for (; index < int(clips.size()) - 1; ++index) {
        if (start + clips[index].length() > t) break;
        start += clips[index].length();
    }
    const CreateClip& clip = clips[index];
    // The pointer leads into the clips vector and holds only until that vector changes. The clamp
    // needs a length that is not negative.
    return CreateClipAt{index, &clip, std::clamp(t - start, 0.0, clip.length())};
}

std::vector<CreateOverlay> CreateProject::overlaysAt(double t) const {
    const double length = total();
    std::vector<CreateOverlay> shown;
    for (const CreateOverlay& overlay : overlays) {
        // Both ends count: an overlay that starts at 2 s is already shown at 1.9995. Without an
        // end it lasts for the whole post.
        if (overlay.start - overlayGive <= t && t <= overlay.end.value_or(length) + overlayGive)
            shown.push_back(overlay);
    }
    return shown;
}

// Compares whole milliseconds, so t = 1.2346 is looked up as 1235. Both ends count, so where one
// caption ends in the millisecond the next begins, the earlier in the list is given.
std::optional<TimedWords> CreateProject::captionAt(double t) const {
    const auto at = qint64(std::llround(t * 1000));
    for (const TimedWords& caption : captions)
        if (wholeMillis(caption.start()) <= at && at <= wholeMillis(caption.end())) return caption;
    return std::nullopt;
}

QString CreateProject::words() const {
    QStringList lines;
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) lines << trimmed;
    for (const CreateLink& link : links) {
        const QString line = link.line();
        if (!line.isEmpty()) lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// Names are given as stored, not joined to a folder, and a file used by two clips appears twice.
QStringList CreateProject::files() const {
    QStringList used;
    for (const CreateClip& clip : clips)
        if (!clip.file.isEmpty()) used << clip.file;
    if (music) used << music->file;
    for (const CreateVoice& voice : voices) used << voice.file;
    return used;
}

// A single link is enough to make a project count as filled, since its line always has the mark.
// Overlays, music and voices do not count.
bool CreateProject::isEmpty() const { return clips.empty() && title.trimmed().isEmpty() && words().trimmed().isEmpty(); }

// The counter tells apart ids made in the same millisecond. It is saved with the project, so it
// goes on from where it was after a reload.
QString CreateProject::nextId() {
    ++ids;
    return QString::number(Clock::nowUtc().millis()) + QLatin1Char('-') + QString::number(ids);
}

void CreateProject::tidy() {
    const double length = total();
    // Skipped while the total is 0, as every overlay starting at 0 or later would go. In a post of
    // 10 s an overlay starting at 10 is dropped and one at 9.9 stays.
    if (length > 0) std::erase_if(overlays, [&](const CreateOverlay& overlay) { return overlay.start >= length; });
    // An end past the post is cleared rather than cut, so the overlay follows the post's end if it
    // grows again.
    for (CreateOverlay& overlay : overlays)
        if (overlay.end && *overlay.end > length) overlay.end.reset();
    // Voices are moved, not dropped: in a post of 10 s, a 4 s voice starting at 12 moves to 6. One
    // longer than the post starts at 0.
    for (CreateVoice& voice : voices)
        if (voice.start > length) voice.start = std::max(length - voice.length, 0.0);
    if (length > 0) {
        std::erase_if(captions, [&](const TimedWords& caption) {
            return std::chrono::duration<double>(caption.start()).count() >= length;
        });
    }
    const bool coverKept = coverClip && std::any_of(clips.begin(), clips.end(), [&](const CreateClip& clip) {
                               return clip.id == *coverClip;
                           });
    // The cover time is reset along with its clip, as it would otherwise apply without the clip it
    // was chosen with.
    if (coverClip && !coverKept) {
        coverClip.reset();
        coverAt = 0;
    }
}

Json CreateProject::toJson() const {
    Json project = Json::object();
    project["v"] = 1;
    project["id"] = json::fromText(id);
    project["name"] = json::fromText(name);
    project["created"] = createJson::millisOf(created);
    project["changed"] = createJson::millisOf(changed);
    // Optional values are written only when set, so a missing key reads back as none.
    if (published) project["published"] = createJson::millisOf(*published);
    project["shape"] = json::fromText(nameOf(shape));
    project["clips"] = listJson(clips);
    project["overlays"] = listJson(overlays);
    if (music) project["music"] = music->toJson();
    project["voices"] = listJson(voices);
    project["captions"] = listJson(captions);
    project["captionsOn"] = captionsOn;
    project["title"] = json::fromText(title);
    project["text"] = json::fromText(text);
    project["links"] = listJson(links);
    if (coverClip) project["coverClip"] = json::fromText(*coverClip);
    project["coverAt"] = coverAt;
    project["coverFirst"] = coverFirst;
    project["ids"] = ids;
    return project;
}

// Only the id and the name are required. Other fields have fallbacks, such as tall for an unknown
// shape and captions on, so a partly filled record still opens.
std::optional<CreateProject> CreateProject::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const std::optional<QString> id = json::optionalText(value, "id");
    const std::optional<QString> name = json::optionalText(value, "name");
    if (!id || !name) return std::nullopt;
    CreateProject project(*id, *name, createJson::timeOrNow(value, "created"), createJson::timeOrNow(value, "changed"));
    project.published = createJson::optionalTime(value, "published");
    project.shape = createShapeNamed(json::text(value, "shape")).value_or(CreateShape::tall);
    project.clips = listOf<CreateClip>(value, "clips");
    project.overlays = listOf<CreateOverlay>(value, "overlays");
    if (const Json* music = json::member(value, "music")) project.music = CreateMusic::fromJson(*music);
    project.voices = listOf<CreateVoice>(value, "voices");
    project.captions = listOf<TimedWords>(value, "captions");
    project.captionsOn = json::flag(value, "captionsOn", true);
    project.title = json::text(value, "title");
    project.text = json::text(value, "text");
    project.links = listOf<CreateLink>(value, "links");
    project.coverClip = json::optionalText(value, "coverClip");
    project.coverAt = json::numberOr(value, "coverAt", 0);
    project.coverFirst = json::flag(value, "coverFirst", false);
    project.ids = json::integerOr(value, "ids", 0);
    return project;
}

// Copies by way of JSON, so the copy holds just what a save would keep; a field added to the class
// must go into both toJson and fromJson or it is lost here. The dereference relies on toJson
// writing the id and name that fromJson requires. Clip ids and the id counter are carried over, so
// new ids in the copy continue the count.
CreateProject CreateProject::copyAs(const QString& newId, const QString& newName) const {
    CreateProject copied = *fromJson(toJson());
    copied.id = newId;
    copied.name = newName;
    copied.created = createJson::now();
    // Taken from created instead of asking the clock again, so that both times are equal.
    copied.changed = copied.created;
    copied.published.reset();
    return copied;
}

}  // namespace velto
