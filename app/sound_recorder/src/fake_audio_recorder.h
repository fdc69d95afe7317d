#pragma once
// A recorder without a microphone for tests, on the project clock: recording to a file it
// reports an amplitude every 120 ms and at stop writes a small file at the path; streaming it
// delivers a chunk of PCM every 100 ms from its script (or what the test delivers). It counts what was asked of it in its script's counts.
// FakeAudioRecorders installs the recorder factory for its lifetime.
#include "sound_recorder/src/audio_recorder.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QPointer>
#include <vector>

namespace velto {

class FakeAudioRecorder : public AudioRecorder {
    Q_OBJECT
public:
    // What was asked of the recorders of one script; it outlives them.
    struct Counts {
        int pauses = 0;
        int resumes = 0;
        int stops = 0;
        int cancels = 0;
        int disposals = 0;
    };
    struct Script {
        bool permission = true;
        std::optional<QString> startFailure;   // start throws this text
        std::optional<QString> streamFailure;  // startStream throws this text
        std::optional<QString> stopFailure;    // stop throws this text
        bool answerFileUri = false;            // stop answers "file://…"
        QByteArray recorded = QByteArrayLiteral("fake recording");  // the file stop leaves
        double amplitude = -20.0;
        // The PCM chunk delivered every 100 ms while streaming; unset, only deliver() gives PCM.
        std::function<QByteArray(int index)> chunk;
        // While set and not completed, start waits for it.
        std::shared_ptr<Completion<>> startGate;
        std::shared_ptr<Completion<>> stopGate;  // the same for stop
        std::shared_ptr<Counts> counts = std::make_shared<Counts>();
    };

    explicit FakeAudioRecorder(Script script);

    QCoro::Task<bool> hasPermission() override { co_return script_.permission; }
    QCoro::Task<> start(RecorderConfig config, QString path) override;
    QCoro::Task<> startStream(RecorderConfig config) override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<> cancel() override;
    void dispose() override;

    // Delivers one PCM chunk now, as the stream would.
    void deliver(const QByteArray& chunk) { emit pcm(chunk); }

    const std::optional<RecorderConfig>& config() const { return config_; }
    const QString& path() const { return path_; }
    bool recording() const { return timer_.isActive(); }
    const Counts& counts() const { return *script_.counts; }

private:
    void tick();

    Script script_;
    std::optional<RecorderConfig> config_;
    QString path_;
    bool streaming_ = false;
    int chunks_ = 0;
    Timer timer_;
};

class FakeAudioRecorders {
public:
    explicit FakeAudioRecorders(FakeAudioRecorder::Script script = {});

    // The script of the recorders made from now on.
    FakeAudioRecorder::Script next;
    const std::vector<QPointer<FakeAudioRecorder>>& made() const { return made_; }
    FakeAudioRecorder* last() const { return made_.empty() ? nullptr : made_.back().data(); }

private:
    std::vector<QPointer<FakeAudioRecorder>> made_;
    AudioRecorder::FactoryScope scope_;
};

}  // namespace velto
