#pragma once
// The audio editor's edit model: every edit is a piece list whose pieces, played one after the
// other, are the new sound; soundGraph turns a list into one FFmpeg filter graph that
// runAudioGraph renders from the current sound (input 0) and, for OtherSound, a second one
// (input 1). All times are whole milliseconds of the sound before the edit.
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace velto {

// A span of the current sound; no end runs to the sound's end. The filter acts on it alone.
struct PartOf {
    qint64 start = 0;
    std::optional<qint64> end;
    std::optional<QString> filter;
    bool operator==(const PartOf&) const = default;
};

struct Silence {
    qint64 ms = 0;
    bool operator==(const Silence&) const = default;
};

// The whole second input.
struct OtherSound {
    bool operator==(const OtherSound&) const = default;
};

using SoundPiece = std::variant<PartOf, Silence, OtherSound>;
using SoundPieces = std::vector<SoundPiece>;

namespace SoundSteps {
SoundPieces keep(qint64 start, qint64 end);
SoundPieces remove(qint64 start, qint64 end);  // "delete"
SoundPieces silence(qint64 start, qint64 end);
SoundPieces insertSilence(qint64 at, qint64 ms);
// Puts the other sound in place of start..end, or in at start when both are the same.
SoundPieces paste(qint64 start, qint64 end);
SoundPieces effect(qint64 start, qint64 end, const QString& filter);
// The whole sound mixed down to one channel, rendered with the layout "mono".
SoundPieces mono();
}  // namespace SoundSteps

// The filter texts of the effects that take a number.
namespace SoundEffects {
// Throws CameraMediaException for a factor that is not a finite number above zero.
QString speed(double factor);
QString equalizer(double bass, double treble);
QString gain(double db);
QString fadeIn(qint64 ms);
QString fadeOut(qint64 ms);
}  // namespace SoundEffects

// `layout` is "mono" or "stereo"; `lengthMs` the current sound's length.
QString soundGraph(const SoundPieces& pieces, const QString& layout, qint64 lengthMs);

}  // namespace velto
