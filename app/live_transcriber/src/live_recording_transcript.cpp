/*
 * Takes a recording's PCM to the device engine and settles two results, the tidied text and its
 * timed cues. begin decides whether live writing runs; add then counts and forwards chunks, and
 * finish or cancel ends it. Every path without words completes both results with none, so waiters
 * are released. Keeping the recording as .m4a is independent of the live state.
 */
#include "live_transcriber/src/live_recording_transcript.h"

#include "transcriber/src/minute_transcriber.h"
#include "transcriber/src/whisper_transcriber.h"

#include <QFile>

namespace velto {

LiveRecordingTranscript::LiveRecordingTranscript(Wants wants, int bitRate, TranscriptionSettings& settings,
                                                 DeviceTranscriber& device, MinuteTranscriber& minute)
    : wants_(std::move(wants)), bitRate_(bitRate), settings_(settings), device_(device), minute_(minute) {}

std::unique_ptr<LiveRecordingTranscript> LiveRecordingTranscript::forVoiceNotes(int bitRate) {
    return std::make_unique<LiveRecordingTranscript>([](const TranscriptionSettings& s) { return s.voiceNotes(); },
                                                     bitRate, TranscriptionSettings::instance(),
                                                     DeviceTranscriber::instance(), MinuteTranscriber::instance());
}

// The words come last: whoever waits for them may let go of this transcript.
void LiveRecordingTranscript::completeNone() {
    timed_.complete(std::nullopt);
    words_.complete(std::nullopt);
}

QCoro::Task<bool> LiveRecordingTranscript::begin() {
    co_await settings_.load();
    if (wants_(settings_) && settings_.preferDevice()) live_ = co_await device_.liveStart();
    if (!live_) completeNone();
    co_return live_;
}

void LiveRecordingTranscript::add(const QByteArray& pcm) {
    // Chunks that arrive when live writing is off are not counted, so bytesFed_ matches what the
    // engine was given.
    if (!live_ || pcm.isEmpty()) return;
    bytesFed_ += pcm.size();
    device_.liveFeed(pcm);
}

void LiveRecordingTranscript::finish() {
    if (!live_) {
        completeNone();
        return;
    }
    startTask(QStringLiteral("live transcript"), finishLive());
}

QCoro::Task<> LiveRecordingTranscript::finishLive() {
    // Cleared before the first suspension, so a late add is dropped and a cancel no longer reaches
    // the engine.
    live_ = false;
    // 16 kHz mono 16-bit PCM is 32000 bytes a second: 96000 bytes fed give 3000 ms.
    const std::chrono::milliseconds fed(bytesFed_ * 1000 / 32000);
    // Read before the stop as a fallback: if the final cues are missing or tidy to nothing, these
    // partial words become one cue from 0 to the fed length.
    const QString heard = device_.liveWords().value().trimmed();
    std::optional<DeviceTranscriber::Cues> cues = co_await device_.liveStop(fed);
    std::optional<QString> text;
    if (cues && !cues->empty()) text = WhisperTranscriber::tidy(MinuteTranscriber::textOf(*cues));
    if ((!text || text->isEmpty()) && !heard.isEmpty()) {
        text = WhisperTranscriber::tidy(heard);
        cues = DeviceTranscriber::Cues{TimedWords(std::chrono::microseconds(0), fed, *text)};
    }
    if (!text || text->isEmpty()) {
        completeNone();
        co_return;
    }
    timed_.complete(std::optional(*cues));
    words_.complete(text);
}

void LiveRecordingTranscript::cancel() {
    if (live_) device_.liveCancel();
    live_ = false;
    completeNone();
}

QCoro::Task<QString> LiveRecordingTranscript::keep(QString wavPath) {
    if (!wavPath.endsWith(QStringLiteral(".wav"))) co_return wavPath;
    // The suffix test is case-sensitive and guarantees the four characters dropped here:
    // "note.wav" becomes "note.m4a".
    const QString kept = wavPath.chopped(4) + QStringLiteral(".m4a");
    const bool encoded = co_await minute_.encodeM4a(wavPath, kept, bitRate_);
    // The WAV is removed only after a successful encode, so a failure leaves the recording under
    // its old name.
    if (!encoded) co_return wavPath;
    QFile::remove(wavPath);
    co_return kept;
}

}  // namespace velto
