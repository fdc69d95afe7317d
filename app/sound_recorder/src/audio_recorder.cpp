#include "sound_recorder/src/audio_recorder.h"

#include "sound_recorder/src/qt_audio_recorder.h"

namespace velto {

std::unique_ptr<AudioRecorder> AudioRecorder::create() {
    if (factory) return factory();
    return std::make_unique<QtAudioRecorder>();
}

}  // namespace velto
