// The microphone's converter: what a device records in its own format reaches the caller as
// the signed 16-bit rate and channels asked for, the same sound across chunk borders.
#include "platform/src/microphone_input.h"

#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace velto {
namespace {

QAudioFormat formatOf(QAudioFormat::SampleFormat sampleFormat, int rate, int channels) {
    QAudioFormat format;
    format.setSampleFormat(sampleFormat);
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    return format;
}

double tone(double seconds) { return 0.5 * std::sin(2 * std::numbers::pi * 440 * seconds); }

// One second of a 440 Hz tone at half strength in the first channel; the others are silent.
QByteArray toneIn(const QAudioFormat& format) {
    QByteArray bytes;
    for (int frame = 0; frame < format.sampleRate(); ++frame) {
        for (int c = 0; c < format.channelCount(); ++c) {
            const double value = c == 0 ? tone(double(frame) / format.sampleRate()) : 0;
            if (format.sampleFormat() == QAudioFormat::Float) {
                const float sample = float(value);
                bytes.append(reinterpret_cast<const char*>(&sample), sizeof sample);
            } else {
                const auto sample = qint16(std::lround(value * 32767));
                bytes.append(reinterpret_cast<const char*>(&sample), sizeof sample);
            }
        }
    }
    return bytes;
}

struct ConverterCase {
    const char* name;
    QAudioFormat from;
    double strength;  // the first channel's share of the mono mix
};

TEST(PcmConverter, DeviceFormatsBecomeSixteenKilohertzMonoAcrossChunkBorders) {
    const std::vector<ConverterCase> cases{
        {"48 kHz stereo", formatOf(QAudioFormat::Int16, 48000, 2), 0.5},
        {"44.1 kHz mono", formatOf(QAudioFormat::Int16, 44100, 1), 1.0},
        {"48 kHz stereo float", formatOf(QAudioFormat::Float, 48000, 2), 0.5},
    };
    for (const ConverterCase& c : cases) {
        SCOPED_TRACE(c.name);
        PcmConverter converter(c.from, 16000, 1);
        const QByteArray in = toneIn(c.from);
        QByteArray out;
        // Chunks of odd sizes split frames and samples.
        for (qsizetype at = 0; at < in.size(); at += 1001) out += converter.convert(in.mid(at, 1001));
        const qsizetype samples = out.size() / 2;
        EXPECT_NEAR(double(samples), 16000.0, 1.0);
        double worst = 0;
        for (qsizetype i = 0; i < samples; ++i) {
            const double heard = qFromUnaligned<qint16>(out.constData() + 2 * i) / 32767.0;
            worst = std::max(worst, std::abs(heard - c.strength * tone(double(i) / 16000)));
        }
        EXPECT_LT(worst, 0.01);
    }
}

TEST(PcmConverter, TheFormatAskedForPassesThroughUntouched) {
    const QAudioFormat format = formatOf(QAudioFormat::Int16, 48000, 1);
    PcmConverter converter(format, 48000, 1);
    const QByteArray in = toneIn(format);
    EXPECT_EQ(converter.convert(in.left(1001)) + converter.convert(in.mid(1001)), in);
}

}  // namespace
}  // namespace velto
