#pragma once
// What the simple video editor changes about one video, as one value: the trim range, the
// sound, the mirror, the quarter turns and the crop, the words laid over it, the song and the
// spoken captions. The page edits it, keeps it as the "video_edit" draft after every change and
// hands it to the passes on "Done"; the rules of which passes a value needs live here too.
#include "media/src/player_texts.h"
#include "media/src/timed_words.h"
#include "toolkit_core/src/json_value.h"

#include <QRectF>
#include <QRgb>
#include <QString>
#include <optional>
#include <vector>

namespace velto {

struct VideoEdit {
    static inline const QString draftKind = QStringLiteral("video_edit");
    // The shortest range the trim keeps.
    static constexpr double shortestRange = 500;

    enum class Mirror { none, selfie, vertical };

    // Words laid over the picture, centred at x and y (fractions of its width and height).
    struct Caption {
        QString text;
        QRgb colour = qRgb(255, 255, 255);  // opaque white
        bool boxed = false;
        double size = 1;
        double x = 0.5;
        double y = 0.3;
        bool operator==(const Caption&) const = default;
    };

    // The trim range in milliseconds; none until the video is open.
    struct Range {
        double start = 0;
        double end = 0;
        bool operator==(const Range&) const = default;
    };

    std::optional<Range> range;
    qint64 length = 0;  // the video's length in whole milliseconds, once open
    bool mute = false;
    Mirror mirror = Mirror::none;
    int turns = 0;  // clockwise quarter turns, 0 to 3
    // In fractions of the mirrored and turned picture.
    std::optional<QRectF> crop;
    std::optional<QString> song;
    QString songName;
    bool keepSound = true;
    double songVolume = 1;
    std::vector<Caption> captions;
    std::optional<std::vector<TimedWords>> spoken;

    // A freshly opened video: the whole of it, nothing else changed.
    static VideoEdit opened(qint64 length);

    // The draft object; call only once the range is known.
    Json toDraft() const;
    // The draft read leniently over a video of `length` ms: anything missing or mistyped takes
    // its initial value, and a song whose file is gone is dropped.
    static VideoEdit fromDraft(const Json& draft, qint64 length);

    // The video filter chain for the mirror, the turns and the crop; empty when none applies.
    QString shapeChain() const;
    bool changed() const;
    // Whether the render pass has work: trim, sound, words or a song.
    bool needsRender() const;
    // The range rounded to whole milliseconds.
    qint64 startMs() const;
    qint64 endMs() const;
    // The video's own sound plays in the preview and goes into the result.
    bool videoSoundOn() const { return !mute && (!song || keepSound); }

    bool operator==(const VideoEdit&) const = default;
};

// The name a mirror has in drafts: "none", "selfie", "vertical".
QString mirrorName(VideoEdit::Mirror mirror);

// The chain of filters for a mirror, quarter turns and a crop; numbers in four decimals.
QString shapeChain(VideoEdit::Mirror mirror, int turns, const std::optional<QRectF>& crop);

// A fraction as filter texts write it: four decimals, a point, whatever the locale.
QString filterNumber(double value);

}  // namespace velto
