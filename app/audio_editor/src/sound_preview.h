#pragma once
// The audio editor's live preview: the shown state loaded into the sound engine and one voice
// that plays it from a line with the output settings heard as they change (the pitch shift held
// to 0.05–3 times), followed by a tick every 50 ms while it plays. The page says where to play
// from and what a tick moves; a failing engine leaves the preview off with one debug line.
#include "audio_editor/src/audio_edit_rules.h"
#include "platform/src/sound_engine.h"
#include "toolkit_core/src/timers.h"

#include <functional>
#include <optional>

class QObject;

namespace velto {

class SoundPreview {
public:
    explicit SoundPreview(SoundEngine& engine) : engine_(engine) {}

    SoundEngine& engine() const { return engine_; }
    bool playing() const { return playing_; }
    bool loaded() const { return source_.has_value(); }
    std::optional<SoundEngine::Handle> voice() const { return voice_; }

    // The sound to play, as loaded by the engine; the page loads it after release().
    void take(SoundEngine::Handle source) { source_ = source; }
    // Stops the voice and frees the loaded sound.
    void release();
    // Plays from `from`, keeping the voice it had; `onTick` runs on every tick while it plays,
    // owned by `owner`. False when the engine failed.
    bool play(qint64 from, const OutputSettings& output, std::function<void()> onTick, QObject* owner);
    // True when it was playing.
    bool pause();
    // Where the voice is, none when it played to its end or is gone.
    std::optional<qint64> position() const;
    void seek(qint64 ms);
    void apply(const OutputSettings& output);
    void applyPitch(const OutputSettings& output);

private:
    SoundEngine& engine_;
    std::optional<SoundEngine::Handle> source_;
    std::optional<SoundEngine::Handle> voice_;
    Timer ticker_;
    bool playing_ = false;
};

}  // namespace velto
