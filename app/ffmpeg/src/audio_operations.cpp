#include "ffmpeg/src/audio_operations.h"

#include "ffmpeg/src/ffmpeg_operations.h"
#include "ffmpeg/src/media_probes.h"
#include "media/src/camera_media_exception.h"
#include "toolkit_core/src/debug_line.h"

#include <QFile>
#include <cmath>

namespace velto {

namespace {
bool nearOne(double value) { return std::abs(value - 1) < 0.0005; }
}  // namespace

double audioPitchFactor(bool keepPitch, double semitones, double speed) {
    const double shift = std::pow(2.0, semitones / 12.0);
    return keepPitch ? shift / speed : shift * speed;
}

QStringList tempoChain(double value) {
    // Halving or doubling never reaches 0.5..2 from zero, below it or from infinity.
    if (!std::isfinite(value) || value <= 0) throw CameraMediaException(QStringLiteral("The speed must be above zero."));
    QStringList filters;
    if (nearOne(value)) return filters;
    while (value > 2) {
        filters << QStringLiteral("atempo=2.0");
        value /= 2;
    }
    while (value < 0.5) {
        filters << QStringLiteral("atempo=0.5");
        value *= 2;
    }
    filters << QStringLiteral("atempo=") + QString::number(value, 'f', 4);
    return filters;
}

QStringList speedFilters(int rate, double speed, double factor) {
    if (nearOne(factor)) return tempoChain(speed);
    // Re-clocking the samples moves speed and pitch together by the factor; the tempo stages
    // then correct the speed alone.
    QStringList filters{QStringLiteral("asetrate=%1").arg(std::llround(rate * factor)),
                        QStringLiteral("aresample=%1").arg(rate)};
    return filters + tempoChain(speed / factor);
}

QStringList audioEditFilters(double volume, double speed, double factor, int rate) {
    QStringList filters;
    if (volume != 1) filters << QStringLiteral("volume=") + QString::number(volume, 'f', 2);
    if (speed != 1 || factor != 1) filters += speedFilters(rate, speed, factor);
    return filters;
}

QCoro::Task<QString> editAudio(AudioEdit edit, FFmpegCancel* cancel) {
    const QString output = fresh(QStringLiteral("m4a"));
    const double factor = audioPitchFactor(edit.keepPitch, edit.semitones, edit.speed);
    // The source's rate matters only when the samples are re-clocked.
    int rate = 44100;
    if (!nearOne(factor)) rate = (co_await sampleRate(edit.path)).value_or(44100);
    const QStringList filters = audioEditFilters(edit.volume, edit.speed, factor, rate);
    QStringList arguments{"-y", "-ss", secondsText(edit.start), "-to", secondsText(edit.end), "-i", edit.path, "-vn"};
    if (!filters.isEmpty()) arguments << "-af" << filters.join(QLatin1Char(','));
    arguments << "-c:a" << "aac" << "-b:a" << "128k" << "-movflags" << "+faststart" << output;
    FFmpegSession session = co_await FFmpegRunner::instance().run(arguments, {}, cancel);
    if (session.succeeded()) co_return output;
    debugLine(QStringLiteral("edit audio: ") + session.log);
    throw CameraMediaException(QStringLiteral("Could not change the recording."));
}

QCoro::Task<> runAudioGraph(QStringList inputs, QString graph, QString output, FFmpegCancel* cancel) {
    QStringList arguments{"-y"};
    for (const QString& input : inputs) arguments << "-i" << input;
    arguments << "-filter_complex" << graph << "-map" << "[out]" << "-c:a" << "pcm_s16le" << "-ar" << "44100" << output;
    QString log;
    if (co_await runFFmpeg(arguments, &log, {}, cancel)) co_return;
    // A cancelled or failed render of a long sound leaves a file as large as the sound.
    QFile::remove(output);
    debugLine(QStringLiteral("sound edit: ") + log);
    throw CameraMediaException(QStringLiteral("Could not change the sound."));
}

QCoro::Task<QString> audioPreviewWav(QString path, FFmpegCancel* cancel) {
    const QString output = fresh(QStringLiteral("wav"));
    const QStringList arguments{"-y", "-i", path, "-vn", "-c:a", "pcm_s16le", "-ar", "44100", output};
    FFmpegSession session = co_await FFmpegRunner::instance().run(arguments, {}, cancel);
    if (session.succeeded()) co_return output;
    debugLine(QStringLiteral("preview wav: ") + session.log);
    throw CameraMediaException(QStringLiteral("Could not open the recording to play."));
}

QCoro::Task<std::optional<QString>> mixCallRecording(QString first, QString second) {
    const QString output = fresh(QStringLiteral("ogg"));
    const QStringList arguments{"-y", "-i", first, "-i", second, "-filter_complex",
                                "amix=inputs=2:duration=longest:normalize=0", "-ac", "1", "-c:a", "libopus",
                                "-b:a", "24k", "-application", "voip", output};
    // FFmpeg succeeds on two empty sides with a file of headers alone, and the caller deletes
    // both sides once it has a mix: only a mix that lasts counts.
    if (co_await runFFmpeg(arguments)) {
        const auto length = co_await videoLength(output);
        if (length && length->count() > 0) co_return output;
    }
    QFile::remove(output);
    co_return std::nullopt;
}

}  // namespace velto
