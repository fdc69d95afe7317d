#pragma once
// One recording from the microphone, from start to a kept file or to nothing. In file mode the
// recorder writes the caller's path and reports its amplitude as the level. Given a live
// transcript that starts, it takes the PCM tap instead: it writes the samples into a WAV
// itself, computes the level from them and feeds the transcript a 16 kHz copy; at stop the
// transcript turns the WAV into the file to keep. The record page and voice notes use it.
//
// Held in a shared_ptr: its operations keep it alive until they finish, so a page that closes
// mid-start does not pull the recording out from under them.
#include "sound_recorder/src/audio_recorder.h"
#include "sound_recorder/src/pcm_tap.h"
#include "sound_recorder/src/wav_writer.h"
#include "toolkit_core/src/timestamp.h"

#include <QMetaObject>
#include <QObject>
#include <memory>
#include <optional>

namespace velto {

class LiveTranscriptFeed;

class MicRecording : public QObject, public std::enable_shared_from_this<MicRecording> {
    Q_OBJECT
public:
    static constexpr int tapRate = 48000;

    // `transcript` may be null (file mode only); it must outlive the recording.
    static std::shared_ptr<MicRecording> make(LiveTranscriptFeed* transcript = nullptr);
    ~MicRecording() override;

    // The configuration the tap streams with.
    static RecorderConfig tapConfig();
    // `path` with its last extension replaced by ".wav" (or ".wav" added).
    static QString tapPathOf(const QString& path);

    QCoro::Task<bool> hasPermission();
    // A failure of the recorder to start in file mode reaches the caller.
    QCoro::Task<> start(QString path, RecorderConfig config);
    QCoro::Task<> pause();
    QCoro::Task<> resume();
    // The path of the file to keep; none on the second call, or when stopping failed.
    QCoro::Task<std::optional<QString>> stop();
    // Discards what it made; nothing on a second call or after stop.
    QCoro::Task<> cancel();

    double level() const { return level_; }
    bool live() const { return live_; }
    LiveTranscriptFeed* transcript() const { return transcript_; }

signals:
    void levelChanged(double level);
    void liveChanged(bool live);

private:
    explicit MicRecording(LiveTranscriptFeed* transcript);

    QCoro::Task<bool> startTap(QString tapPath);
    void heard(const QByteArray& chunk);
    void setLevel(double level);
    void setLive(bool live);
    void release();
    std::optional<QString> closeWav();
    void dropWav();

    LiveTranscriptFeed* transcript_;
    std::unique_ptr<AudioRecorder> recorder_;
    double level_ = -60.0;
    bool live_ = false;
    bool done_ = false;
    QMetaObject::Connection amplitude_;
    QMetaObject::Connection pcm_;
    std::optional<QString> wavPath_;
    std::unique_ptr<WavWriter> wav_;
    PcmTap tap_;
    Timestamp lastLevel_;
};

}  // namespace velto
