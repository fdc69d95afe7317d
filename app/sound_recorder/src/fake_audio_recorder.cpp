#include "sound_recorder/src/fake_audio_recorder.h"

#include <QFile>
#include <QUrl>
#include <stdexcept>

namespace velto {

using std::chrono::milliseconds;

FakeAudioRecorder::FakeAudioRecorder(Script script) : script_(std::move(script)) {}

QCoro::Task<> FakeAudioRecorder::start(RecorderConfig config, QString path) {
    if (auto gate = script_.startGate) co_await gate->wait();
    if (script_.startFailure) throw std::runtime_error(script_.startFailure->toStdString());
    config_ = config;
    path_ = path;
    timer_ = Timer::periodic(milliseconds(120), [this] { emit amplitude(script_.amplitude); }, this);
}

QCoro::Task<> FakeAudioRecorder::startStream(RecorderConfig config) {
    if (script_.streamFailure) throw std::runtime_error(script_.streamFailure->toStdString());
    config_ = config;
    streaming_ = true;
    timer_ = Timer::periodic(milliseconds(100), [this] { tick(); }, this);
    co_return;
}

void FakeAudioRecorder::tick() {
    if (script_.chunk) emit pcm(script_.chunk(chunks_++));
}

QCoro::Task<> FakeAudioRecorder::pause() {
    ++script_.counts->pauses;
    timer_.cancel();
    co_return;
}

QCoro::Task<> FakeAudioRecorder::resume() {
    ++script_.counts->resumes;
    if (streaming_) timer_ = Timer::periodic(milliseconds(100), [this] { tick(); }, this);
    else timer_ = Timer::periodic(milliseconds(120), [this] { emit amplitude(script_.amplitude); }, this);
    co_return;
}

QCoro::Task<std::optional<QString>> FakeAudioRecorder::stop() {
    ++script_.counts->stops;
    timer_.cancel();
    if (auto gate = script_.stopGate) co_await gate->wait();
    if (script_.stopFailure) throw std::runtime_error(script_.stopFailure->toStdString());
    if (streaming_ || path_.isEmpty()) co_return std::nullopt;
    QFile file(path_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(script_.recorded);
    co_return script_.answerFileUri ? QUrl::fromLocalFile(path_).toString() : path_;
}

QCoro::Task<> FakeAudioRecorder::cancel() {
    ++script_.counts->cancels;
    timer_.cancel();
    if (!path_.isEmpty()) QFile::remove(path_);
    co_return;
}

void FakeAudioRecorder::dispose() {
    ++script_.counts->disposals;
    timer_.cancel();
}

FakeAudioRecorders::FakeAudioRecorders(FakeAudioRecorder::Script script)
    : next(std::move(script)), scope_([this] {
          auto recorder = std::make_unique<FakeAudioRecorder>(next);
          made_.emplace_back(recorder.get());
          return recorder;
      }) {}

}  // namespace velto
