#include "sound_recorder/src/mic_recording.h"

#include "sound_recorder/src/live_transcript_feed.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace velto {

namespace {

constexpr qint64 levelEveryMicros = 120000;
constexpr std::chrono::seconds beginLimit(4);

}  // namespace

std::shared_ptr<MicRecording> MicRecording::make(LiveTranscriptFeed* transcript) {
    return std::shared_ptr<MicRecording>(new MicRecording(transcript));
}

MicRecording::MicRecording(LiveTranscriptFeed* transcript)
    : transcript_(transcript), recorder_(AudioRecorder::create()) {}

MicRecording::~MicRecording() {
    if (wav_) wav_->abandon();
}

RecorderConfig MicRecording::tapConfig() {
    RecorderConfig config;
    config.encoder = RecorderConfig::Encoder::pcm16bits;
    config.bitRate = 128000;
    config.sampleRate = tapRate;
    config.channels = 1;
    return config;
}

QString MicRecording::tapPathOf(const QString& path) {
    static const QRegularExpression extension(QStringLiteral("\\.\\w+$"));
    QString tap = path;
    tap.remove(extension);
    return tap + QStringLiteral(".wav");
}

QCoro::Task<bool> MicRecording::hasPermission() {
    auto self = shared_from_this();
    co_return co_await recorder_->hasPermission();
}

QCoro::Task<> MicRecording::start(QString path, RecorderConfig config) {
    auto self = shared_from_this();
    if (co_await startTap(tapPathOf(path))) co_return;
    co_await recorder_->start(config, path);
    amplitude_ = connect(recorder_.get(), &AudioRecorder::amplitude, this, &MicRecording::setLevel);
}

QCoro::Task<bool> MicRecording::startTap(QString tapPath) {
    if (!transcript_) co_return false;
    // The transcript gets 4 s to answer; past that the recording goes on in file mode.
    auto began = std::make_shared<Completion<bool>>();
    startTask(QStringLiteral("recording tap"), [](LiveTranscriptFeed* transcript,
                                                  std::shared_ptr<Completion<bool>> answer) -> QCoro::Task<> {
        const bool started = co_await transcript->begin();
        answer->complete(started);
    }(transcript_, began));
    bool started = false;
    try {
        started = co_await began->wait(std::chrono::duration_cast<std::chrono::milliseconds>(beginLimit));
    } catch (const TimeoutException&) {
        transcript_->cancel();
    }
    if (!started) co_return false;
    try {
        tap_ = PcmTap();
        wav_ = std::make_unique<WavWriter>(tapRate, 1);
        wavPath_ = tapPath;
        wav_->open(tapPath);
        pcm_ = connect(recorder_.get(), &AudioRecorder::pcm, this, &MicRecording::heard);
        co_await recorder_->startStream(tapConfig());
        setLive(true);
        co_return true;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("recording tap: ") + errorText(error));
    }
    disconnect(pcm_);
    transcript_->cancel();
    dropWav();
    co_return false;
}

void MicRecording::heard(const QByteArray& chunk) {
    if (chunk.isEmpty() || !live_) return;
    if (wav_ && !wav_->stopped() && !wav_->append(chunk)) debugLine(QStringLiteral("recording wav: ") + wav_->stopReason());
    const PcmTap::Heard heard = tap_.take(chunk);
    if (heard.samples == 0) return;
    transcript_->add(heard.downsampled);
    const Timestamp now = Clock::nowUtc();
    if (now.micros() - lastLevel_.micros() < levelEveryMicros) return;
    lastLevel_ = now;
    setLevel(PcmTap::levelOf(heard));
}

void MicRecording::setLevel(double level) {
    level_ = level;
    emit levelChanged(level);
}

void MicRecording::setLive(bool live) {
    if (live_ == live) return;
    live_ = live;
    emit liveChanged(live);
}

QCoro::Task<> MicRecording::pause() {
    auto self = shared_from_this();
    co_await recorder_->pause();
}

QCoro::Task<> MicRecording::resume() {
    auto self = shared_from_this();
    co_await recorder_->resume();
}

QCoro::Task<std::optional<QString>> MicRecording::stop() {
    auto self = shared_from_this();
    if (done_) co_return std::nullopt;
    done_ = true;
    std::optional<QString> path;
    try {
        path = co_await recorder_->stop();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("recording stop: ") + errorText(error));
    }
    if (path && path->startsWith(QStringLiteral("file://"))) path = QUrl(*path).toLocalFile();
    release();
    if (live_) {
        setLive(false);
        disconnect(pcm_);
        path = closeWav();
        if (!path) {
            transcript_->cancel();
        } else {
            transcript_->finish();
            path = co_await transcript_->keep(*path);
        }
    }
    co_return path;
}

void MicRecording::release() {
    disconnect(amplitude_);
    try {
        recorder_->dispose();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("recording dispose: ") + errorText(error));
    }
}

std::optional<QString> MicRecording::closeWav() {
    std::unique_ptr<WavWriter> wav = std::move(wav_);
    if (!wav || !wavPath_) return std::nullopt;
    try {
        wav->close();
        if (wav->stopped() && wav->dataBytes() == 0) {
            QFile::remove(*wavPath_);
            return std::nullopt;
        }
        return wavPath_;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("recording wav: ") + errorText(error));
        return std::nullopt;
    }
}

QCoro::Task<> MicRecording::cancel() {
    auto self = shared_from_this();
    if (done_) co_return;
    done_ = true;
    try {
        co_await recorder_->cancel();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("recording cancel: ") + errorText(error));
    }
    release();
    disconnect(pcm_);
    if (live_) {
        setLive(false);
        transcript_->cancel();
    }
    dropWav();
}

void MicRecording::dropWav() {
    const std::optional<QString> path = std::exchange(wavPath_, std::nullopt);
    if (wav_) wav_->abandon();
    wav_.reset();
    if (path && QFile::exists(*path)) QFile::remove(*path);
}

}  // namespace velto
