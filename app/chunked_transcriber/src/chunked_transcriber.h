#pragma once
// Writes long recordings down piece by piece: cuts a stretch into pieces of 30 s, writes each
// down through the minute transcriber, keeps every finished piece in the recording's transcript
// journal and reports progress after each, so a transcription that stopped goes on from the
// first missing piece next time. Each piece tries the device's own speech engine first when the
// member prefers it and the platform has one, then Whisper. The chat's transcript services
// reach it through the start-up's hooks.
#include "media/src/timed_words.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class DeviceTranscriber;
class MinuteTranscriber;
class TranscriptionSettings;
class WhisperTranscriber;

struct TranscribeRangeOptions {
    bool fresh = false;                                   // forget the journal and write every piece again
    std::function<void(const std::vector<TimedWords>&)> onPiece;  // every cue so far, after each piece
    std::function<void(int percent)> onProgress;          // after each piece
};

class ChunkedTranscriber {
public:
    using Cues = std::vector<TimedWords>;
    using Progress = std::function<void(int percent)>;
    using RangeOptions = TranscribeRangeOptions;

    ChunkedTranscriber(std::chrono::milliseconds piece, TranscriptionSettings& settings, WhisperTranscriber& whisper,
                       MinuteTranscriber& minute, DeviceTranscriber& device);
    // 30 s pieces on the process-wide services.
    static ChunkedTranscriber& instance();

    std::chrono::milliseconds piece() const { return piece_; }

    // The whole recording; fails with TranscriptionStateError saying why.
    QCoro::Task<Cues> transcribeTimed(QString path, Progress onProgress = {});
    // The stretch `from` … `from + length`, cut to the recording's end; none when a piece could
    // not be written down (the pieces before it stay in the journal).
    QCoro::Task<std::optional<Cues>> transcribeRange(QString path, std::chrono::milliseconds from,
                                                     std::chrono::milliseconds length, RangeOptions options = {});
    // Why transcription cannot run now; none when it can.
    QCoro::Task<std::optional<QString>> problem();

private:
    QCoro::Task<std::optional<Cues>> deviceFirst(QString path, std::chrono::milliseconds length);
    QCoro::Task<std::optional<std::chrono::milliseconds>> knownLength(QString path);

    std::chrono::milliseconds piece_;
    TranscriptionSettings& settings_;
    WhisperTranscriber& whisper_;
    MinuteTranscriber& minute_;
    DeviceTranscriber& device_;
};

}  // namespace velto
