/*
 * Plays the sound being edited through an engine, holding one source and one voice as optional
 * handles. The source must be set before play, which starts a voice or takes up the valid one it
 * has, and then starts the ticker. Pausing keeps the voice for the next play, while release gives
 * up both handles. The other calls do nothing without a valid voice.
 */
#include "audio_editor/src/sound_preview.h"

#include "ffmpeg/src/audio_operations.h"
#include "toolkit_core/src/debug_line.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace velto {

namespace {
constexpr std::chrono::milliseconds tickPeriod{50};
}  // namespace

void SoundPreview::release() {
    ticker_.cancel();
    // Emptying the handle as it is passed on makes a second release harmless. The voice is stopped
    // before the source it plays is freed.
    if (voice_) engine_.stop(*std::exchange(voice_, std::nullopt));
    if (source_) engine_.free(*std::exchange(source_, std::nullopt));
    playing_ = false;
}

bool SoundPreview::play(qint64 from, const OutputSettings& output, std::function<void()> onTick, QObject* owner) {
    try {
        if (!voice_ || !engine_.isValid(*voice_)) {
            if (voice_) engine_.stop(*voice_);
            voice_ = engine_.play(*source_, output.volume, true);
        }
        // Position and settings are put in place before the pause is lifted, so a kept voice does
        // not resume at its old place.
        engine_.seek(*voice_, double(from));
        apply(output);
        engine_.setPaused(*voice_, false);
    } catch (const std::exception& error) {
        // The preview stays off; nothing is shown for it.
        debugLine(QStringLiteral("preview: ") + QString::fromUtf8(error.what()));
        return false;
    }
    ticker_ = Timer::periodic(tickPeriod, std::move(onTick), owner);
    playing_ = true;
    return true;
}

bool SoundPreview::pause() {
    if (voice_ && engine_.isValid(*voice_)) engine_.setPaused(*voice_, true);
    ticker_.cancel();
    // Tells the caller whether it was playing, and clears the flag in the same step.
    return std::exchange(playing_, false);
}

std::optional<qint64> SoundPreview::position() const {
    if (!voice_ || !engine_.isValid(*voice_)) return std::nullopt;
    // Rounding down keeps the position from running ahead: 1234.9 gives 1234.
    return qint64(std::floor(engine_.position(*voice_)));
}

void SoundPreview::seek(qint64 ms) {
    if (!voice_ || !engine_.isValid(*voice_)) return;
    try {
        engine_.seek(*voice_, double(ms));
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("preview seek: ") + QString::fromUtf8(error.what()));
    }
}

void SoundPreview::apply(const OutputSettings& output) {
    if (!voice_ || !engine_.isValid(*voice_)) return;
    engine_.setSpeed(*voice_, output.speed);
    engine_.setVolume(*voice_, output.volume);
    applyPitch(output);
}

void SoundPreview::applyPitch(const OutputSettings& output) {
    if (!source_ || !voice_) return;
    const double factor = audioPitchFactor(output.keepPitch, output.semitones, output.speed);
    try {
        // The division takes out the pitch change that speed itself brings: a wanted factor of 1
        // at double speed needs a shift of 0.5. A factor of 2 at half speed would need 4 and is
        // held to 3.
        engine_.setPitchShift(*source_, *voice_, std::clamp(factor / output.speed, 0.05, 3.0));
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("preview pitch: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace velto
