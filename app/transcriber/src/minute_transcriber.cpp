/*
 * Cuts a stretch of a recording into a scratch WAV with FFmpeg, has it transcribed, and moves the
 * resulting cues from the piece's time to the recording's. The first transcriber, when set, is
 * asked before Whisper, which takes over if that one throws or finds nothing. The scratch file is
 * made before the cut and removed once the transcription has ended, well or badly. Reading a
 * recording's length and encoding to AAC stand apart from that path and share only the habit of
 * turning exceptions into a plain answer.
 */
#include "transcriber/src/minute_transcriber.h"

#include "platform/src/app_folders.h"
#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "transcriber/src/transcription_error.h"
#include "transcriber/src/whisper_transcriber.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;


// FFmpeg's form: seconds with exactly three decimals.
QString secondsText(milliseconds time) { return QString::number(double(time.count()) / 1000.0, 'f', 3); }

// Made here, exclusively, so FFmpeg's "-y" only ever overwrites a file of ours; none when no
// name could be taken.
std::optional<QString> newPieceFile(milliseconds from) {
    const QString folder = AppFolders::temporary();
    if (folder.isEmpty()) return std::nullopt;
    // The attempt number is added to the microseconds, so each retry asks for another name even if
    // the clock has not moved. The process id and the stretch's start keep apart pieces cut at the
    // same instant.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString path = QDir(folder).filePath(QStringLiteral("piece_%1_%2_%3.wav")
                                                       .arg(Clock::nowUtc().micros() + attempt)
                                                       .arg(QCoreApplication::applicationPid())
                                                       .arg(from.count()));
        if (AppFolders::createNewFile(path)) return path;
    }
    return std::nullopt;
}

// A cue of the piece, tidied and clamped to it, moved to the recording's time; none when
// nothing is left of its text.
std::optional<TimedWords> placed(const TimedWords& cue, milliseconds from, milliseconds length) {
    const QString text = WhisperTranscriber::tidy(cue.text());
    if (text.isEmpty()) return std::nullopt;
    const microseconds last = length;
    const microseconds start = std::clamp(cue.start(), microseconds(0), last);
    // An end before its start is raised to the start, giving a cue of no length instead of a
    // reversed one. With a 60 s piece cut from 120 s, a cue at 58 to 63 s is clamped to 58 to 60
    // and placed at 178 to 180 s.
    const microseconds end = std::clamp(std::max(cue.start(), cue.end()), microseconds(0), last);
    return TimedWords(start + from, end + from, text);
}

// FFmpeg answers a cut that starts past the real end of a recording (one cut short, whose
// header promises more) with a WAV of no samples and success; such a piece was not cut.
bool holdsSound(const QString& wavPath) {
    QFile file(wavPath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(4096);
    if (!head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return false;
    // Chunks begin after the 12 bytes of the RIFF header, each with a four-byte name and a
    // four-byte little-endian size. A "fmt " chunk of 16 bytes at 12 puts the next one at 12 + 8 +
    // 16 = 36. If "data" is not reached within the bytes read, the piece counts as silent.
    for (qsizetype at = 12; at + 8 <= head.size();) {
        const auto size = qFromLittleEndian<quint32>(head.constData() + at + 4);
        // The header must declare samples and the file must really go on past the chunk's eight
        // header bytes; with "data" at 36, that means more than 44 bytes.
        if (head.mid(at, 4) == "data") return size > 0 && file.size() > at + 8;
        // RIFF pads a chunk of odd size with one byte that its size leaves out.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return false;
}

}  // namespace

// Whisper is held by reference and must outlive this object.
MinuteTranscriber::MinuteTranscriber(WhisperTranscriber& whisper, FFmpegRun run)
    : whisper_(whisper), run_(std::move(run)) {}

MinuteTranscriber& MinuteTranscriber::instance() {
    static MinuteTranscriber transcriber(WhisperTranscriber::instance());
    return transcriber;
}

QCoro::Task<std::optional<MinuteTranscriber::Cues>> MinuteTranscriber::transcribePiece(QString path, milliseconds from,
                                                                                     milliseconds length) {
    // Without a first transcriber everything depends on Whisper, so its problem is asked for
    // before any cutting is done. With one set, writeDown asks only if Whisper turns out to be
    // needed.
    if (!hooks.firstTranscriber) {
        const std::optional<QString> reason = co_await whisper_.problem();
        if (reason) co_return std::nullopt;
    }
    const std::optional<QString> newPiece = newPieceFile(from);
    if (!newPiece) {
        debugLine(QStringLiteral("transcribe piece at %1 s: no scratch file").arg(secondsText(from)));
        co_return std::nullopt;
    }
    const QString pieceFile = *newPiece;
    // Standing before "-i", the start and length apply to the input, so FFmpeg seeks there instead
    // of decoding from the beginning. A start of 90 500 ms is passed as "90.500".
    const QStringList arguments{QStringLiteral("-y"), QStringLiteral("-ss"), secondsText(from), QStringLiteral("-t"),
                                secondsText(length), QStringLiteral("-i"), path, QStringLiteral("-vn"),
                                QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                                QStringLiteral("16000"), pieceFile};
    std::optional<Cues> cues;
    try {
        auto cutting = run_(arguments);
        const FFmpegSession cut = co_await cutting;
        if (cut.succeeded() && QFileInfo(pieceFile).isFile() && holdsSound(pieceFile)) {
            auto writing = writeDown(pieceFile, from, length);
            cues = co_await writing;
        }
    } catch (...) {
        debugLine(QStringLiteral("transcribe piece at %1 s: %2").arg(secondsText(from), errorText(std::current_exception())));
        cues.reset();
    }
    // Reached after a failure too, since the handler above lets no exception through. The earlier
    // returns come before there is a file to remove.
    QFile::remove(pieceFile);
    co_return cues;
}

QCoro::Task<std::optional<MinuteTranscriber::Cues>> MinuteTranscriber::writeDown(QString pieceFile, milliseconds from,
                                                                               milliseconds length) {
    std::optional<Cues> found;
    if (hooks.firstTranscriber) {
        try {
            auto first = hooks.firstTranscriber(pieceFile, length);
            found = co_await first;
        } catch (...) {
            debugLine(QStringLiteral("first transcriber at %1 s: %2")
                          .arg(secondsText(from), errorText(std::current_exception())));
        }
    }
    // An empty list from the first transcriber is not taken as silence: Whisper gets the piece as
    // well. If Whisper then reports a problem, the answer is none, not an empty list.
    if (!found || found->empty()) {
        const std::optional<QString> reason = co_await whisper_.problem();
        if (reason) co_return std::nullopt;
        // An exception from here is not caught in this method; it ends in transcribePiece, which
        // logs it and answers none.
        auto whispering = whisperCues(pieceFile, length);
        found = co_await whispering;
    }
    Cues cues;
    for (const TimedWords& cue : *found)
        if (auto kept = placed(cue, from, length)) cues.push_back(*kept);
    co_return cues;
}

// Timed words when the model gives them, else its plain text as one cue over the piece.
QCoro::Task<MinuteTranscriber::Cues> MinuteTranscriber::whisperCues(QString pieceFile, milliseconds length) {
    try {
        auto timed = whisper_.transcribeTimed(pieceFile);
        // Awaited inside the try, so that the state error is caught here and leads on to the plain
        // text. Other exceptions pass to the caller.
        co_return co_await timed;
    } catch (const TranscriptionStateError&) {
    }
    // Placed after the handler because C++ allows no co_await inside a catch block.
    auto plain = whisper_.transcribe(pieceFile);
    const QString text = co_await plain;
    if (text.isEmpty()) co_return Cues();
    co_return Cues{TimedWords(microseconds(0), length, text)};
}

QCoro::Task<std::optional<double>> MinuteTranscriber::secondsOf(QString path) {
    try {
        // The probe's own field: the log's "Duration:" text can be faked by a tag or a file name.
        const MediaInformation information = co_await FFmpegRunner::instance().probe(path);
        bool ok = false;
        const double seconds = json::text(information.format, "duration").toDouble(&ok);
        // Text such as "nan" or "inf" can convert successfully, so a finite value above zero is
        // required as well.
        if (ok && std::isfinite(seconds) && seconds > 0) co_return seconds;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("length of: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> MinuteTranscriber::encodeM4a(QString input, QString output, int bitRate) {
    try {
        auto encoding = run_({QStringLiteral("-y"), QStringLiteral("-i"), input, QStringLiteral("-c:a"),
                                      QStringLiteral("aac"), QStringLiteral("-b:a"), QString::number(bitRate), output});
        const FFmpegSession encode = co_await encoding;
        // QFileInfo gives size 0 for a file that does not exist, so this one test covers both no
        // output and an empty one.
        co_return encode.succeeded() && QFileInfo(output).size() > 0;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("encode m4a: ") + QString::fromUtf8(error.what()));
    }
    co_return false;
}

QCoro::Task<FFmpegSession> MinuteTranscriber::runFFmpeg(QStringList arguments) {
    return FFmpegRunner::instance().run(std::move(arguments));
}

// Joins the cues in list order with single spaces; no cues give an empty string.
QString MinuteTranscriber::textOf(const Cues& cues) {
    QStringList texts;
    for (const TimedWords& cue : cues) texts.append(cue.text());
    return texts.join(QLatin1Char(' ')).trimmed();
}

}  // namespace velto
