/*
 * Holds the timeline arithmetic that the preview, the export and the saved JSON share. Extent
 * comes from the tracks: origin() and endTime() span all of them, and keptCuts() fits the raw cuts
 * into that span, which cutExpression() and savedLength() then build on. Nothing is cached, so
 * each query reflects the current public fields. tracks(), layers() and onLayer() return copies;
 * changes have to go through the fields themselves or trackWithId().
 */
#include "video_editor_advanced/src/edit_project.h"

#include "video_editor_advanced/src/edit_numbers.h"
#include "video_editor_advanced/src/export_graph.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace velto {

namespace {

constexpr double kShortestPlay = 0.2;
// Play lengths closer than this count as the natural length.
constexpr double kSameLength = 0.01;
// A sound and the video differing by this much or more raise the length question.
constexpr double kMismatch = 0.75;

Json optionalNumber(const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); }

}  // namespace

double EditTrack::playLength() const {
    if (extendedTo) return *extendedTo;
    if (trimmedTo) return *trimmedTo;
    return length;
}

// Leaves at most one of trimmedTo and extendedTo set. For 10 s of media, 12 extends, 4 trims,
// 10.005 counts as natural and 0.1 is raised to 0.2 and trims.
void EditTrack::setPlayLength(double seconds) {
    const double x = std::max(seconds, kShortestPlay);
    if (isStill) {
        length = x;
        trimmedTo.reset();
        extendedTo.reset();
    } else if (std::abs(x - length) <= kSameLength) {
        trimmedTo.reset();
        extendedTo.reset();
    } else if (x > length) {
        extendedTo = x;
        trimmedTo.reset();
    } else {
        trimmedTo = x;
        extendedTo.reset();
    }
}

Json EditTrack::toJson() const {
    Json object{{"id", id},
                {"kind", kind == TrackKind::video ? "video" : "audio"},
                {"path", path.toStdString()},
                {"name", name.toStdString()},
                {"length", length},
                {"start", start},
                {"volume", volume},
                {"trimmedTo", optionalNumber(trimmedTo)},
                {"extendedTo", optionalNumber(extendedTo)},
                {"linked", linked},
                {"isStill", isStill}};
    // Opacity and layer are written only when they differ from their defaults, so a reader has to
    // take absence as 1 and 0.
    if (opacity < 1) object["opacity"] = opacity;
    if (layer != 0) object["layer"] = layer;
    return object;
}

std::vector<EditTrack> EditProject::tracks() const {
    std::vector<EditTrack> all;
    if (video) all.push_back(*video);
    all.insert(all.end(), overlays.begin(), overlays.end());
    all.insert(all.end(), audio.begin(), audio.end());
    return all;
}

double EditProject::origin() const {
    const auto all = tracks();
    if (all.empty()) return 0;
    return std::min_element(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.start < b.start; })->start;
}

double EditProject::endTime() const {
    const auto all = tracks();
    if (all.empty()) return 0;
    // Starts from a real track rather than 0, since a project may lie wholly before time 0.
    double latest = all.front().end();
    for (const EditTrack& track : all) latest = std::max(latest, track.end());
    return latest;
}

std::vector<int> EditProject::layers() const {
    std::set<int> used;
    for (const EditTrack& photo : overlays) used.insert(photo.layer);
    return {used.begin(), used.end()};
}

// One above the highest layer in use; gaps lower down are not filled, so a new layer is on top.
int EditProject::newLayer() const {
    const auto used = layers();
    return used.empty() ? 1 : used.back() + 1;
}

std::vector<EditTrack> EditProject::onLayer(int layer) const {
    std::vector<EditTrack> photos;
    for (const EditTrack& photo : overlays)
        if (photo.layer == layer) photos.push_back(photo);
    std::stable_sort(photos.begin(), photos.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return photos;
}

// In a project from 0 to 10, the cuts -1 to 2, 1.5 to 4, 4 to 5 and 12 to 13 give the single
// section 0 to 5: the first is clamped, touching ones join, and the last lies outside and drops
// out.
std::vector<TrimSection> EditProject::keptCuts() const {
    const double first = origin();
    const double last = endTime();
    std::vector<TrimSection> clamped;
    for (const TrimSection& cut : cuts) {
        TrimSection section{std::max(cut.start, first), std::min(cut.end, last)};
        if (section.end > section.start) clamped.push_back(section);
    }
    std::stable_sort(clamped.begin(), clamped.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<TrimSection> merged;
    for (const TrimSection& section : clamped) {
        // The larger end is kept because a section may lie wholly inside the one before it.
        if (!merged.empty() && section.start <= merged.back().end) merged.back().end = std::max(merged.back().end, section.end);
        else merged.push_back(section);
    }
    return merged;
}

QString EditProject::cutExpression() const {
    const double zero = origin();
    QStringList terms;
    for (const TrimSection& cut : keptCuts()) {
        // Times are shifted so the origin is 0: with origin 2, a cut from 3 to 4.5 reads
        // between(t,1.000,2.500).
        terms << QStringLiteral("between(t,%1,%2)")
                     .arg(edit_numbers::threeDecimals(cut.start - zero), edit_numbers::threeDecimals(cut.end - zero));
    }
    return terms.join(QLatin1Char('+'));
}

double EditProject::savedLength() const {
    double length = span();
    // Overlapping cuts were merged, so no stretch is subtracted twice.
    for (const TrimSection& cut : keptCuts()) length -= cut.length();
    return std::max(length, 0.0);
}

// The new sound takes the natural length, not the source's trim or extension, and starts at volume
// 1. The returned reference points into the audio list and lasts only until that list changes.
const EditTrack& EditProject::addVideoSound(const EditTrack& source) {
    EditTrack sound;
    sound.id = nextId();
    sound.kind = TrackKind::audio;
    sound.path = source.path;
    sound.name = QStringLiteral("Sound of ") + source.name;
    sound.length = source.length;
    sound.start = source.start;
    sound.linked = true;
    audio.push_back(sound);
    return audio.back();
}

// The pointer leads into the project's own storage; adding or removing tracks can invalidate it.
EditTrack* EditProject::trackWithId(int id) {
    if (video && video->id == id) return &*video;
    for (auto* list : {&audio, &overlays})
        for (EditTrack& track : *list)
            if (track.id == id) return &track;
    return nullptr;
}

std::optional<std::pair<EditTrack*, EditTrack*>> EditProject::lengthMismatch(const EditTrack& track) {
    if (!video || track.kind != TrackKind::audio) return std::nullopt;
    // The caller may hold a copy from tracks(), so the project's own track is looked up by id for
    // fixLength() to change.
    EditTrack* sound = trackWithId(track.id);
    if (!sound || sound == &*video) return std::nullopt;
    const double soundLength = sound->playLength();
    const double videoLength = video->playLength();
    // A difference of exactly 0.75 still counts: 10 against 9.25 gives a pair, 10 against 9.3
    // none.
    if (std::abs(soundLength - videoLength) < kMismatch) return std::nullopt;
    if (soundLength > videoLength) return std::pair{sound, &*video};
    return std::pair{&*video, sound};
}

void EditProject::fixLength(std::pair<EditTrack*, EditTrack*> pair, LengthFix fix) {
    auto [longer, shorter] = pair;
    if (fix == LengthFix::trimLonger) {
        longer->trimmedTo = shorter->playLength();
        // playLength() prefers extendedTo, so the new trim would have no effect if an old
        // extension stayed.
        longer->extendedTo.reset();
    } else {
        shorter->extendedTo = longer->playLength();
        shorter->trimmedTo.reset();
    }
}

// Linked sounds move by the same distance and keep their offset: with the video going from 2 to 5,
// a sound at 2.5 goes to 5.5. Other sounds, photos and cuts stay where they are.
void EditProject::moveVideo(double start) {
    if (!video) return;
    const double by = start - video->start;
    video->start = start;
    for (EditTrack& sound : audio)
        if (sound.linked) sound.start += by;
}

const TrimSection& EditProject::addCut(double at) {
    const double first = origin();
    const double length = std::clamp(span(), 0.5, 3.0);
    // Pulls a cut near the end back to fit: at 9 in a project from 0 to 10, it becomes 7 to 10. A
    // span below 0.5 would put this before the origin and break the clamp's bounds, hence the max;
    // such a cut runs past the end until keptCuts() clamps it.
    const double latestStart = std::max(endTime() - length, first);
    const double start = std::clamp(at, first, latestStart);
    cuts.push_back(TrimSection{start, start + length});
    return cuts.back();
}

// Swaps numbers with the next layer in use, so gaps don't matter: with layers 1 and 3, moving 1 up
// exchanges the two. False means the layer is unused or already outermost.
bool EditProject::moveLayer(int layer, bool up) {
    const auto used = layers();
    const auto found = std::find(used.begin(), used.end(), layer);
    if (found == used.end()) return false;
    if (up ? std::next(found) == used.end() : found == used.begin()) return false;
    const int neighbour = up ? *std::next(found) : *std::prev(found);
    for (EditTrack& photo : overlays) {
        // The second test must be an else, or a photo just given the neighbour's number would be
        // switched straight back.
        if (photo.layer == layer) photo.layer = neighbour;
        else if (photo.layer == neighbour) photo.layer = layer;
    }
    return true;
}

void EditProject::tidyLayers() {
    // Taken once before any photo changes, so each old number is looked up in the old order:
    // layers 2, 5 and 9 become 1, 2 and 3.
    const auto used = layers();
    for (EditTrack& photo : overlays)
        photo.layer = int(std::find(used.begin(), used.end(), photo.layer) - used.begin()) + 1;
}

std::optional<QString> EditProject::problem() const {
    if (!video) return QStringLiteral("There is no video to save. Load a video, or save the sound as MP3.");
    if (savedLength() < 0.2) return QStringLiteral("Everything would be cut out.");
    return std::nullopt;
}

Json EditProject::toJson() const {
    Json object;
    object["video"] = video ? video->toJson() : Json(nullptr);
    Json sounds = Json::array();
    for (const EditTrack& sound : audio) sounds.push_back(sound.toJson());
    object["audio"] = sounds;
    if (!overlays.empty()) {
        Json photos = Json::array();
        for (const EditTrack& photo : overlays) photos.push_back(photo.toJson());
        object["overlays"] = photos;
    }
    Json sections = Json::array();
    // Cuts are written as entered, not clamped or merged, so they can apply differently once the
    // tracks change.
    for (const TrimSection& cut : cuts) sections.push_back(Json::array({cut.start, cut.end}));
    object["cuts"] = sections;
    object["ids"] = ids;
    if (crop) object["crop"] = Json::array({crop->left, crop->top, crop->right, crop->bottom});
    return object;
}

QStringList EditProject::ffmpegArgs(const QString& output, const QStringList& encoder) const {
    return ExportGraph(*this).arguments(output, encoder);
}

}  // namespace velto
