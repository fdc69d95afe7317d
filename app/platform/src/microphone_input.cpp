#include "platform/src/microphone_input.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <stdexcept>

namespace velto {

MicrophoneInput::MicrophoneInput(QObject* parent) : QObject(parent) {}

MicrophoneInput::~MicrophoneInput() { stop(); }

bool MicrophoneInput::available() { return !QMediaDevices::defaultAudioInput().isNull(); }

void MicrophoneInput::start(int sampleRate, int channels) {
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (input.isNull()) throw std::runtime_error("no microphone was found on this computer");
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!input.isFormatSupported(format))
        throw std::runtime_error(QStringLiteral("the microphone does not record %1 Hz with %2 channel(s)")
                                     .arg(sampleRate)
                                     .arg(channels)
                                     .toStdString());
    source_ = std::make_unique<QAudioSource>(input, format);
    device_ = source_->start();
    if (!device_ || source_->error() != QAudio::NoError) {
        source_.reset();
        device_ = nullptr;
        throw std::runtime_error("the microphone did not start");
    }
    connect(device_, &QIODevice::readyRead, this, &MicrophoneInput::readAvailable);
}

void MicrophoneInput::readAvailable() {
    if (!device_) return;
    const QByteArray chunk = device_->readAll();
    if (!chunk.isEmpty()) emit heard(chunk);
}

void MicrophoneInput::suspend() {
    if (source_) source_->suspend();
}

void MicrophoneInput::resume() {
    if (source_) source_->resume();
}

void MicrophoneInput::stop() {
    if (!source_) return;
    readAvailable();
    if (device_) disconnect(device_, nullptr, this, nullptr);
    source_->stop();
    device_ = nullptr;
    source_.reset();
}

}  // namespace velto
