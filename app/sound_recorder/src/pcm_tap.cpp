/*
 * Averages 48 kHz samples in threes while summing their squares; bytes left over pass from one
 * call to the next, so one instance must get the chunks of one stream in order.
 */
#include "sound_recorder/src/pcm_tap.h"

#include <QtEndian>
#include <cmath>

namespace velto {

PcmTap::Heard PcmTap::take(const QByteArray& chunk) {
    constexpr qsizetype group = step * 2;
    Heard heard;
    const QByteArray bytes = leftover_.isEmpty() ? chunk : leftover_ + chunk;
    // Four bytes left over and a chunk of 9 make 13: 12 are used now and 1 waits.
    const qsizetype whole = bytes.size() / group * group;
    leftover_ = bytes.mid(whole);
    if (whole == 0) return heard;
    // Each 6-byte group becomes one 2-byte sample, so 12 bytes give 4.
    heard.downsampled.resize(whole / step);
    heard.samples = whole / 2;
    const char* in = bytes.constData();
    char* out = heard.downsampled.data();
    double squares = 0;
    for (qsizetype at = 0; at < whole; at += group) {
        int sum = 0;
        for (int i = 0; i < step; ++i) {
            const int sample = qFromLittleEndian<qint16>(in + at + i * 2);
            squares += double(sample) * sample;
            sum += sample;
        }
        qToLittleEndian(qint16(sum / step), out);  // integer division truncates toward zero
        out += 2;
    }
    heard.sumOfSquares = squares;
    return heard;
}

double PcmTap::levelOf(const Heard& heard) {
    if (heard.samples == 0) return -60.0;
    const double rms = std::sqrt(heard.sumOfSquares / double(heard.samples));
    return rms > 0 ? 20.0 * std::log10(rms / 32768.0) : -60.0;
}

}  // namespace velto
