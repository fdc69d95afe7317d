/*
 * Turns a recording, or a stretch of it, into timed cues. transcribeTimed() checks that
 * transcription can run and measures the file, then leaves the work to transcribeRange(), which
 * takes each piece from the journal or has the minute transcriber write it. The minute transcriber
 * calls back into deviceFirst() through a static hook that transcribeRange() fills. The services
 * are held by reference and must outlive the object.
 */
#include "chunked_transcriber/src/chunked_transcriber.h"

#include "chunked_transcriber/src/piece_layout.h"
#include "chunked_transcriber/src/transcript_journal.h"
#include "device_transcriber/src/device_transcriber.h"
#include "transcriber/src/minute_transcriber.h"
#include "transcriber/src/transcription_error.h"
#include "transcriber/src/transcription_settings.h"
#include "transcriber/src/whisper_transcriber.h"

#include <cmath>

namespace velto {

namespace {

using std::chrono::milliseconds;

const QString stopped =
    QStringLiteral("The transcriber stopped. What it wrote down is kept: it goes on from there next time.");

}  // namespace

ChunkedTranscriber::ChunkedTranscriber(milliseconds piece, TranscriptionSettings& settings,
                                       WhisperTranscriber& whisper, MinuteTranscriber& minute,
                                       DeviceTranscriber& device)
    : piece_(piece), settings_(settings), whisper_(whisper), minute_(minute), device_(device) {}

ChunkedTranscriber& ChunkedTranscriber::instance() {
    static ChunkedTranscriber transcriber(milliseconds(30000), TranscriptionSettings::instance(),
                                          WhisperTranscriber::instance(), MinuteTranscriber::instance(),
                                          DeviceTranscriber::instance());
    return transcriber;
}

QCoro::Task<std::optional<QString>> ChunkedTranscriber::problem() { return whisper_.problem(); }

QCoro::Task<std::optional<ChunkedTranscriber::Cues>> ChunkedTranscriber::deviceFirst(QString path,
                                                                                   milliseconds length) {
    // The preference is read only after the settings have loaded. None tells the caller that the
    // device's engine gave no cues.
    co_await settings_.load();
    if (!settings_.preferDevice()) co_return std::nullopt;
    auto writing = device_.piece(path, length);
    co_return co_await writing;
}

// Rounded up to the whole millisecond, so the last piece reaches the very end.
QCoro::Task<std::optional<milliseconds>> ChunkedTranscriber::knownLength(QString path) {
    const std::optional<double> seconds = co_await minute_.secondsOf(path);
    if (!seconds) co_return std::nullopt;
    // For example, 12.3456 s is 12345.6 ms and becomes 12346.
    co_return milliseconds(qint64(std::ceil(*seconds * 1000.0)));
}

QCoro::Task<ChunkedTranscriber::Cues> ChunkedTranscriber::transcribeTimed(QString path, Progress onProgress) {
    const std::optional<QString> reason = co_await problem();
    if (reason) throw TranscriptionStateError(*reason);
    const std::optional<milliseconds> length = co_await knownLength(path);
    if (!length) {
        // Without a length there is nothing to cut: the whole file goes in one run.
        auto whole = whisper_.transcribeTimed(path, std::move(onProgress));
        co_return co_await whole;
    }
    RangeOptions options;
    options.onProgress = std::move(onProgress);
    auto ranging = transcribeRange(path, milliseconds(0), *length, std::move(options));
    std::optional<Cues> cues = co_await ranging;
    // None means that a piece failed. Callers of this method get an exception instead of a partial
    // transcript.
    if (!cues) throw TranscriptionStateError(stopped);
    co_return std::move(*cues);
}

QCoro::Task<std::optional<ChunkedTranscriber::Cues>> ChunkedTranscriber::transcribeRange(QString path,
                                                                                       milliseconds from,
                                                                                       milliseconds length,
                                                                                       RangeOptions options) {
    // Filled only when empty, so a hook set earlier stays. The hook is static and captures this
    // object, which must therefore live as long as pieces are written through it.
    if (!MinuteTranscriber::hooks.firstTranscriber)
        MinuteTranscriber::hooks.firstTranscriber = [this](QString wavPath, milliseconds pieceLength) {
            return deviceFirst(std::move(wavPath), pieceLength);
        };
    milliseconds end = from + length;
    const std::optional<milliseconds> fileLength = co_await knownLength(path);
    // From 60 s with a length of 60 s in a recording of 95 s, the end moves from 120 s to 95 s. A
    // start at or past the end gives an empty result, which is a success and not none.
    if (fileLength) end = std::min(end, *fileLength);
    if (from >= end) co_return Cues();

    std::optional<TranscriptJournal> journal = TranscriptJournal::open(path);
    // Clears the journal as a whole, even when only a stretch was asked for.
    if (options.fresh && journal) journal->clear();

    const std::vector<Piece> pieces = piecesOf(from, end, piece_);
    Cues result;
    for (std::size_t done = 0; done < pieces.size(); ++done) {
        const Piece& piece = pieces[done];
        const Cues* journaled = journal ? journal->piece(piece.start, piece.length) : nullptr;
        if (journaled) {
            result.insert(result.end(), journaled->begin(), journaled->end());
        } else {
            auto writing = minute_.transcribePiece(path, piece.start, piece.length);
            const std::optional<Cues> cues = co_await writing;
            if (!cues) {
                // With no known length, a piece past the real end fails: the recording ends there.
                if (!fileLength && done > 0) break;
                // Pieces finished before this one are already in the journal, so the next call
                // takes them from there.
                co_return std::nullopt;
            }
            // Stored before the progress is reported, so a piece that was counted is also kept.
            if (journal) journal->put(piece.start, piece.length, *cues);
            result.insert(result.end(), cues->begin(), cues->end());
        }
        // Pieces from the journal count as well. Three pieces report 33, 67 and 100.
        if (options.onProgress) options.onProgress(int(std::lround(double(done + 1) * 100.0 / double(pieces.size()))));
        if (options.onPiece) options.onPiece(Cues(result));
    }
    co_return result;
}

}  // namespace velto
