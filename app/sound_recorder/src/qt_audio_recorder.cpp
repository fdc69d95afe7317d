/*
 * Records the microphone either to a file or as a stream of raw chunks. The two modes differ in
 * wav_: start() creates a writer and routes chunks through heardForFile(), while startStream()
 * leaves it unset and forwards them as the pcm signal. That writer also marks a file recording as
 * still open, so stop() and cancel() act on files only while it is there. stop() ends the input
 * first, then closes the writer, and only then encodes if the capture is not already the caller's
 * file.
 */
#include "sound_recorder/src/qt_audio_recorder.h"

#include "ffmpeg/src/ffmpeg_operations.h"
#include "ffmpeg/src/ffmpeg_runner.h"
#include "platform/src/microphone_input.h"
#include "sound_recorder/src/pcm_tap.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QFile>
#include <QtEndian>
#include <stdexcept>

namespace velto {

namespace {

constexpr qint64 amplitudeEveryMicros = 120000;

// Decibels of the rms of a chunk of 16-bit samples; -60 for silence.
double amplitudeOf(const QByteArray& chunk) {
    PcmTap::Heard heard;
    const char* at = chunk.constData();
    // The bound i + 1 skips an odd last byte, which would otherwise be read past the end of the
    // chunk.
    for (qsizetype i = 0; i + 1 < chunk.size(); i += 2) {
        const double sample = qFromLittleEndian<qint16>(at + i);
        heard.sumOfSquares += sample * sample;
        ++heard.samples;
    }
    return PcmTap::levelOf(heard);
}

}  // namespace

QtAudioRecorder::QtAudioRecorder(FFmpegRunner* runner) : runner_(runner ? runner : &FFmpegRunner::instance()) {}

QtAudioRecorder::~QtAudioRecorder() { dispose(); }

QCoro::Task<bool> QtAudioRecorder::hasPermission() { co_return MicrophoneInput::available(); }

QCoro::Task<> QtAudioRecorder::start(RecorderConfig config, QString path) {
    config_ = config;
    path_ = path;
    // stop() compares this path with path_ to decide whether an encode is needed.
    capture_ = config.encoder == RecorderConfig::Encoder::aacLc ? fresh(QStringLiteral("wav")) : path;
    input_ = std::make_unique<MicrophoneInput>();
    wav_ = std::make_unique<WavWriter>(config.sampleRate, config.channels);
    try {
        input_->start(config.sampleRate, config.channels);
        wav_->open(capture_);
    } catch (...) {
        // The input and the writer go before the file is removed, so neither still uses it; the
        // caller then gets the original exception.
        stopInput();
        wav_.reset();
        QFile::remove(capture_);
        throw;
    }
    // Connected only once both the input and the file have opened, so a failed start delivers no
    // chunk here.
    connect(input_.get(), &MicrophoneInput::heard, this, &QtAudioRecorder::heardForFile);
    co_return;
}

void QtAudioRecorder::heardForFile(const QByteArray& chunk) {
    if (!wav_ || wav_->stopped()) return;
    if (!wav_->append(chunk)) {
        // The samples stop here; the microphone runs on until stop, which keeps what was written.
        debugLine(QStringLiteral("recording: ") + wav_->stopReason());
        return;
    }
    const Timestamp now = Clock::nowUtc();
    // Every accepted chunk is written, but the amplitude goes out at most once per 120 ms and
    // describes just the chunk at hand, not those since the last signal.
    if (now.micros() - lastAmplitude_.micros() < amplitudeEveryMicros) return;
    lastAmplitude_ = now;
    emit amplitude(amplitudeOf(chunk));
}

QCoro::Task<> QtAudioRecorder::startStream(RecorderConfig config) {
    config_ = config;
    input_ = std::make_unique<MicrophoneInput>();
    input_->start(config.sampleRate, config.channels);
    connect(input_.get(), &MicrophoneInput::heard, this, &AudioRecorder::pcm);
    co_return;
}

QCoro::Task<> QtAudioRecorder::pause() {
    if (input_) input_->suspend();
    co_return;
}

QCoro::Task<> QtAudioRecorder::resume() {
    if (input_) input_->resume();
    co_return;
}

void QtAudioRecorder::stopInput() {
    if (input_) input_->stop();
    input_.reset();
}

QCoro::Task<std::optional<QString>> QtAudioRecorder::stop() {
    stopInput();
    if (!wav_) co_return std::nullopt;
    // Taking the writer out of the member makes a second stop() answer none, and a cancel() during
    // the encode finds no writer and leaves both files alone.
    std::unique_ptr<WavWriter> wav = std::move(wav_);
    wav->close();
    // A writer that stopped before storing a sample leaves nothing worth keeping; one that stopped
    // later still yields what it holds.
    if (wav->stopped() && wav->dataBytes() == 0) {
        QFile::remove(capture_);
        co_return std::nullopt;
    }
    if (capture_ == path_) co_return path_;
    const QStringList arguments{QStringLiteral("-y"), QStringLiteral("-i"), capture_, QStringLiteral("-c:a"),
                                QStringLiteral("aac"), QStringLiteral("-b:a"), QString::number(config_.bitRate),
                                path_};
    // After the wait only these copies are used, so a new start() that changes the members cannot
    // change which files are removed or answered.
    const QString captured = capture_;
    const QString output = path_;
    auto encoding = runner_->run(arguments);
    const FFmpegSession session = co_await encoding;
    if (!session.succeeded()) {
        // The capture is the recording itself: it is kept, and answered, whenever the encode
        // does not give a file in its place.
        QFile::remove(output);
        const QString why = session.returnCode ? QStringLiteral("return code %1").arg(*session.returnCode)
                                               : QStringLiteral("stopped");
        debugLine(QStringLiteral("recording encode failed (%1), keeping the WAV: %2").arg(why, lastError(session.log)));
        co_return captured;
    }
    QFile::remove(captured);
    co_return output;
}

QCoro::Task<> QtAudioRecorder::cancel() {
    stopInput();
    // Without this check a cancel() after stop() would delete the finished recording.
    if (wav_) {
        wav_->abandon();
        wav_.reset();
        QFile::remove(capture_);
        QFile::remove(path_);
    }
    co_return;
}

// Unlike cancel(), this removes no file itself; it can be called repeatedly, since both members
// are empty afterwards.
void QtAudioRecorder::dispose() {
    stopInput();
    if (wav_) wav_->abandon();
    wav_.reset();
}

}  // namespace velto
