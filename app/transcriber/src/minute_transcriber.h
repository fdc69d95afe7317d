#pragma once
// Works on one stretch of a recording with the `ffmpeg` program from the PATH: cuts it to a
// 16 kHz mono WAV and writes it down (the first transcriber when one is set, then Whisper),
// reads a recording's length, and re-encodes a WAV as AAC. The chunked transcriber writes
// every piece down here; the live recording transcript keeps voice notes with encodeM4a.
// None of its operations fails to its caller: each answers none or no and writes a debug line.
#include "ffmpeg/src/ffmpeg_runner.h"
#include "media/src/timed_words.h"
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class WhisperTranscriber;

class MinuteTranscriber {
public:
    using Cues = std::vector<TimedWords>;
    // Writes down a cut piece (its WAV path and length); none when it could not.
    using FirstTranscriber = std::function<QCoro::Task<std::optional<Cues>>(QString wavPath,
                                                                            std::chrono::milliseconds length)>;
    // Runs `ffmpeg` with the arguments; production uses the shared FFmpeg runner.
    using FFmpegRun = std::function<QCoro::Task<FFmpegSession>(QStringList arguments)>;

    // Tried before Whisper for every piece; the chunked transcriber sets it to its device-first
    // engine the first time it runs. Unset: Whisper alone.
    struct Hooks {
        FirstTranscriber firstTranscriber;
        VELTO_HOOK_FIELDS(firstTranscriber)
    };
    static inline Hooks hooks;

    explicit MinuteTranscriber(WhisperTranscriber& whisper, FFmpegRun run = &runFFmpeg);
    static MinuteTranscriber& instance();

    // The cues of the stretch `from` … `from + length`, timed from the start of the recording
    // (an empty list when it held no words), or none when it could not be written down. The
    // piece file never outlives the call.
    QCoro::Task<std::optional<Cues>> transcribePiece(QString path, std::chrono::milliseconds from,
                                                     std::chrono::milliseconds length);
    // The recording's length as ffprobe reads it from the container; none when it cannot tell.
    QCoro::Task<std::optional<double>> secondsOf(QString path);
    // True when `output` was written and is not empty.
    QCoro::Task<bool> encodeM4a(QString input, QString output, int bitRate);

    static QString textOf(const Cues& cues);
    static QCoro::Task<FFmpegSession> runFFmpeg(QStringList arguments);

private:
    QCoro::Task<std::optional<Cues>> writeDown(QString pieceFile, std::chrono::milliseconds from,
                                               std::chrono::milliseconds length);
    QCoro::Task<Cues> whisperCues(QString pieceFile, std::chrono::milliseconds length);

    WhisperTranscriber& whisper_;
    FFmpegRun run_;
};

}  // namespace velto
