#pragma once
// The recorder on this computer: the microphone's PCM through QAudioSource (MicrophoneInput).
// A WAV recording is written as it arrives. An AAC recording is captured to a WAV in the
// private temporary folder and encoded into the caller's path with FFmpeg at stop, so both
// kinds share one capture and the amplitude comes from the samples themselves. When the encode
// fails or is stopped, the captured WAV is kept and answered in its place.
#include "sound_recorder/src/audio_recorder.h"
#include "sound_recorder/src/wav_writer.h"
#include "toolkit_core/src/timestamp.h"

#include <memory>

namespace velto {

class FFmpegRunner;
class MicrophoneInput;

class QtAudioRecorder : public AudioRecorder {
    Q_OBJECT
public:
    // `runner` encodes AAC recordings; the app's own runner when none is given.
    explicit QtAudioRecorder(FFmpegRunner* runner = nullptr);
    ~QtAudioRecorder() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<> start(RecorderConfig config, QString path) override;
    QCoro::Task<> startStream(RecorderConfig config) override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<> cancel() override;
    void dispose() override;

private:
    void heardForFile(const QByteArray& chunk);
    void stopInput();

    FFmpegRunner* runner_;
    std::unique_ptr<MicrophoneInput> input_;
    std::unique_ptr<WavWriter> wav_;
    RecorderConfig config_;
    QString path_;       // the caller's file
    QString capture_;    // the WAV being written: the caller's file, or a private one to encode
    Timestamp lastAmplitude_;
};

}  // namespace velto
