#pragma once
// The media editor's project: one video (or a still standing in for it), sounds and photo
// layers on one timeline, sections cut out of the result and a crop of the picture. A plain
// value with no files and no players: the editor page changes it, the export turns it into one
// FFmpeg run and the playback reads it. All times are seconds on the project timeline, which
// need not begin at 0; `origin()` is what the export and the screens treat as time zero.
#include "toolkit_core/src/json_value.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace velto {

enum class TrackKind { video, audio };

// How a difference in length between the video and a sound is settled.
enum class LengthFix { extendShorter, trimLonger };

struct EditTrack {
    int id = 0;
    TrackKind kind = TrackKind::video;
    QString path;
    QString name;
    bool isStill = false;
    double length = 0;   // natural length; for a still, how long it shows
    double opacity = 1;  // the video fades toward black below 1; a layer lets the ones under it show
    int layer = 0;       // 0 for the video and sounds; 1, 2, 3 … for photo layers, higher on top
    double start = 0;
    double volume = 1;   // gain of a sound, 0 to 2
    std::optional<double> trimmedTo;   // plays this long instead of its natural length
    std::optional<double> extendedTo;  // plays this long although its media is shorter
    bool linked = false;  // the video's own sound: moves and goes with the video

    // extendedTo, else trimmedTo, else length.
    double playLength() const;
    double end() const { return start + playLength(); }
    bool isPhotoLayer() const { return kind == TrackKind::video && isStill && layer > 0; }
    // At least 0.2 s; a still changes its own length, other media trim or extend.
    void setPlayLength(double seconds);

    Json toJson() const;
};

struct TrimSection {
    double start = 0;
    double end = 0;
    double length() const { return end - start; }
    bool operator==(const TrimSection&) const = default;
};

// The part of the video's picture to keep, as fractions of its width and height, 0 to 1.
struct EditCrop {
    double left = 0;
    double top = 0;
    double right = 1;
    double bottom = 1;
};

class EditProject {
public:
    std::optional<EditTrack> video;
    std::vector<EditTrack> audio;
    std::vector<EditTrack> overlays;
    std::vector<TrimSection> cuts;
    int ids = 0;
    std::optional<EditCrop> crop;  // none keeps the whole picture

    // The video, then the photo layers, then the sounds.
    std::vector<EditTrack> tracks() const;
    double origin() const;
    double endTime() const;
    double span() const { return endTime() - origin(); }
    bool isEmpty() const { return !video && audio.empty() && overlays.empty(); }
    std::vector<int> layers() const;
    int newLayer() const;
    std::vector<EditTrack> onLayer(int layer) const;
    // The cuts as the result applies them: clamped to the project, sorted and merged.
    std::vector<TrimSection> keptCuts() const;
    // The kept cuts as FFmpeg's between(t,a,b) terms joined with "+"; empty when nothing is cut.
    QString cutExpression() const;
    double savedLength() const;

    int nextId() { return ++ids; }
    // The track with this id, or none.
    EditTrack* trackWithId(int id);
    const EditTrack& addVideoSound(const EditTrack& video);
    // The (longer, shorter) pair when `track` is a sound whose play length differs from the
    // video's by 0.75 s or more.
    std::optional<std::pair<EditTrack*, EditTrack*>> lengthMismatch(const EditTrack& track);
    static void fixLength(std::pair<EditTrack*, EditTrack*> pair, LengthFix fix);
    void moveVideo(double start);
    const TrimSection& addCut(double at);
    bool moveLayer(int layer, bool up);
    void tidyLayers();
    // Why the project cannot be saved as a video, or none.
    std::optional<QString> problem() const;

    Json toJson() const;
    // The FFmpeg argument list that writes the project to `output` with one encoder option set.
    QStringList ffmpegArgs(const QString& output, const QStringList& encoder) const;
};

}  // namespace velto
