/*
 * Records from the default input device and hands the sound on as 16-bit chunks. start() picks a
 * format, builds a fresh converter and connects the device's readyRead to readAvailable(), which
 * reads what is there, converts it and emits heard(). The converter keeps its place in the stream
 * between calls, so chunks must reach it in order and one converter serves one recording. stop()
 * drains the device once more before the source goes.
 */
#include "platform/src/microphone_input.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velto {

namespace {

// Scales a sample to about -1..1: an Int16 of -32768 gives -1, a UInt8 of 128 gives 0. An unknown
// format reads as silence.
float sampleAt(const char* at, QAudioFormat::SampleFormat format) {
    switch (format) {
    case QAudioFormat::UInt8: return (float(quint8(*at)) - 128.0f) / 128.0f;
    case QAudioFormat::Int16: return float(qFromUnaligned<qint16>(at)) / 32768.0f;
    case QAudioFormat::Int32: return float(double(qFromUnaligned<qint32>(at)) / 2147483648.0);
    case QAudioFormat::Float: return qFromUnaligned<float>(at);
    default: return 0;
    }
}

// Float input may go past 1, and without the clamp the cast to 16 bits would not hold it. 1 gives
// 32767 and -1 gives -32767.
qint16 toInt16(float sample) { return qint16(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

PcmConverter::PcmConverter(const QAudioFormat& from, int sampleRate, int channels)
    : from_(from),
      channels_(channels),
      step_(double(from.sampleRate()) / sampleRate),
      same_(from.sampleFormat() == QAudioFormat::Int16 && from.sampleRate() == sampleRate &&
            from.channelCount() == channels) {}

QByteArray PcmConverter::convert(const QByteArray& chunk) {
    if (same_) return chunk;
    const QByteArray bytes = partial_ + chunk;
    const int frameBytes = from_.bytesPerFrame();
    const int sampleBytes = from_.bytesPerSample();
    const int in = from_.channelCount();
    if (frameBytes <= 0) return {};
    const qsizetype frames = bytes.size() / frameBytes;
    // Ten bytes at four bytes a frame make two frames; the two bytes left wait here for the next
    // chunk.
    partial_ = bytes.mid(frames * frameBytes);
    // The frames in output channels, after the last frame of the chunk before.
    std::vector<float> mixed;
    mixed.reserve(size_t((frames + 1) * channels_));
    // After the first chunk, index 0 is the last frame of the chunk before, which lets
    // interpolation cross the border.
    mixed.insert(mixed.end(), last_.begin(), last_.end());
    for (qsizetype f = 0; f < frames; ++f) {
        const char* frame = bytes.constData() + f * frameBytes;
        if (channels_ == 1) {
            float sum = 0;
            for (int c = 0; c < in; ++c) sum += sampleAt(frame + c * sampleBytes, from_.sampleFormat());
            mixed.push_back(sum / float(in));
        } else {
            // Mono asked for in stereo puts channel 0 in both; input channels beyond those asked
            // for are dropped.
            for (int c = 0; c < channels_; ++c)
                mixed.push_back(sampleAt(frame + qMin(c, in - 1) * sampleBytes, from_.sampleFormat()));
        }
    }
    const qsizetype count = qsizetype(mixed.size()) / channels_;
    if (count == 0) return {};
    QByteArray out;
    // The first frame ever has none before it: output starts on it.
    for (; at_ <= double(count - 1); at_ += step_) {
        const auto i = qsizetype(at_);
        const float within = float(at_ - double(i));
        for (int c = 0; c < channels_; ++c) {
            const float a = mixed[size_t(i * channels_ + c)];
            // The last frame has no right neighbour; the loop reaches it only with `within` at 0,
            // so `a` stands in without changing the result.
            const float b = i + 1 < count ? mixed[size_t((i + 1) * channels_ + c)] : a;
            const qint16 sample = toInt16(a + (b - a) * within);
            out.append(reinterpret_cast<const char*>(&sample), sizeof sample);
        }
    }
    // Counts the place from the frame kept in last_. With a step of 3 and a first chunk of 8
    // frames, output falls on 0, 3 and 6; at_ is then 9, less 7 is 2, and the next chunk starts on
    // frame 9.
    at_ -= double(count - 1);
    last_.assign(mixed.end() - channels_, mixed.end());
    return out;
}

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
    // A device that cannot record the format asked for records in its own, converted here.
    if (!input.isFormatSupported(format)) format = input.preferredFormat();
    if (!format.isValid()) throw std::runtime_error("the microphone has no format to record in");
    converter_.emplace(format, sampleRate, channels);
    source_ = std::make_unique<QAudioSource>(input, format);
    device_ = source_->start();
    // The device belongs to the source, so both are cleared together; isRunning() reads device_
    // alone and stays true while suspended.
    if (!device_ || source_->error() != QAudio::NoError) {
        source_.reset();
        device_ = nullptr;
        throw std::runtime_error("the microphone did not start");
    }
    connect(device_, &QIODevice::readyRead, this, &MicrophoneInput::readAvailable);
}

void MicrophoneInput::readAvailable() {
    if (!device_) return;
    const QByteArray chunk = converter_ ? converter_->convert(device_->readAll()) : QByteArray();
    // A chunk too short to reach the next output frame converts to nothing and is not signalled.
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
    // The drain needs the device and converter still in place, so it comes before the disconnect
    // and the stop.
    readAvailable();
    if (device_) disconnect(device_, nullptr, this, nullptr);
    source_->stop();
    device_ = nullptr;
    source_.reset();
}

}  // namespace velto
