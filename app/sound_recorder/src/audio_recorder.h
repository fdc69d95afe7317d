#pragma once
// The platform's audio recorder as MicRecording and the transcriber card's test use it: it
// records to a file with a configuration and reports its amplitude, or streams raw PCM. One
// recorder serves one recording and is disposed after it. QtAudioRecorder is the real one;
// tests install FakeAudioRecorder through the factory slot.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

struct RecorderConfig {
    enum class Encoder { aacLc, wav, pcm16bits };
    Encoder encoder = Encoder::aacLc;
    int bitRate = 128000;
    int sampleRate = 44100;
    int channels = 1;
    // Asked of recorders that offer them; QAudioSource applies none of them, so they are off
    // there whatever is asked.
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;
    bool pauseOnInterruption = true;
};

class AudioRecorder : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<AudioRecorder>()>;

    // A recorder from the factory slot, else a QtAudioRecorder.
    static std::unique_ptr<AudioRecorder> create();
    static inline Factory factory;
    // Puts the factory back as it was when destroyed (tests).
    class FactoryScope {
    public:
        explicit FactoryScope(Factory replacement) : saved_(factory) { factory = std::move(replacement); }
        ~FactoryScope() { factory = saved_; }
        FactoryScope(const FactoryScope&) = delete;
        FactoryScope& operator=(const FactoryScope&) = delete;

    private:
        Factory saved_;
    };

    // Whether the microphone may be used.
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Records into `path`; fails with the reason when recording cannot start.
    virtual QCoro::Task<> start(RecorderConfig config, QString path) = 0;
    // Streams PCM (signed 16-bit little-endian) through `pcm` instead of writing a file.
    virtual QCoro::Task<> startStream(RecorderConfig config) = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> resume() = 0;
    // The file recorded (a path or a "file://" address); none for a stream.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // Stops and discards the file.
    virtual QCoro::Task<> cancel() = 0;
    virtual void dispose() = 0;

signals:
    // Decibels relative to full scale, while recording to a file.
    void amplitude(double current);
    void pcm(QByteArray chunk);
};

}  // namespace velto
