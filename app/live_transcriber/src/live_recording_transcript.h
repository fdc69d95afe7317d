#pragma once
// Words written down live by the device engine while a voice note is recorded, and the
// recording kept as an ".m4a". The microphone recording drives it while its PCM tap runs. On
// this platform the device engine is the app's own (DeviceSpeechEngine); where the engine or
// the live setting is missing, begin answers no and voice notes get their words from the
// transcriber after recording.
#include "device_transcriber/src/device_transcriber.h"
#include "media/src/timed_words.h"
#include "sound_recorder/src/live_transcript_feed.h"
#include "toolkit_core/src/tasks.h"
#include "transcriber/src/transcription_settings.h"

#include <functional>
#include <optional>
#include <vector>

namespace velto {

class MinuteTranscriber;

class LiveRecordingTranscript : public LiveTranscriptFeed {
public:
    using Wants = std::function<bool(const TranscriptionSettings&)>;

    LiveRecordingTranscript(Wants wants, int bitRate, TranscriptionSettings& settings, DeviceTranscriber& device,
                            MinuteTranscriber& minute);
    // Live words when the settings' voice-notes switch is on.
    static std::unique_ptr<LiveRecordingTranscript> forVoiceNotes(int bitRate = 64000);

    QCoro::Task<bool> begin() override;
    void add(const QByteArray& pcm) override;
    void finish() override;
    void cancel() override;
    QCoro::Task<QString> keep(QString wavPath) override;

    // Each completes once: the tidy words or none, and their cues or none.
    Completion<std::optional<QString>>& words() { return words_; }
    Completion<std::optional<std::vector<TimedWords>>>& timed() { return timed_; }
    qint64 bytesFed() const { return bytesFed_; }
    // The words the engine has heard so far while it writes live.
    ValueNotifier<QString>& liveWords() { return device_.liveWords(); }

private:
    QCoro::Task<> finishLive();
    void completeNone();

    Wants wants_;
    int bitRate_;
    TranscriptionSettings& settings_;
    DeviceTranscriber& device_;
    MinuteTranscriber& minute_;
    bool live_ = false;
    qint64 bytesFed_ = 0;
    Completion<std::optional<QString>> words_;
    Completion<std::optional<std::vector<TimedWords>>> timed_;
};

}  // namespace velto
