#include "audio_editor/src/sound_wav.h"

#include <QFile>
#include <QtEndian>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstring>
#include <vector>
#include <qcoro/qcorofuture.h>

namespace velto {

namespace {

constexpr qint64 blockFrames = 65536;
// A header may claim any channel count: the block is held to this many bytes whatever it says,
// so a broken file never asks for more memory than a plain stereo block.
constexpr qint64 blockBytesCap = blockFrames * 2 * 2;

quint32 u32(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

quint16 u16(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return quint16(b[0] | b[1] << 8);
}

[[noreturn]] void fail(const char* sentence) { throw SoundWavException(sentence); }

[[noreturn]] void failedRead(const QFile& file) {
    throw SoundWavException(file.errorString().toStdString());
}

void readExactly(QFile& file, qint64 at, char* into, qint64 size, qint64* got) {
    if (!file.seek(at)) failedRead(file);
    const qint64 count = file.read(into, size);
    if (count < 0) failedRead(file);
    *got = count;
}

// The loudest of `count` samples: the larger of the highest and the lowest turned over, eight
// samples a step.
int loudestOf(const qint16* samples, qint64 count) {
    using Lanes = qint16 __attribute__((vector_size(16)));
    Lanes low = {}, high = {};
    qint64 i = 0;
    for (; i + 8 <= count; i += 8) {
        Lanes step;
        std::memcpy(&step, samples + i, sizeof step);
        low = step < low ? step : low;
        high = step > high ? step : high;
    }
    int lowest = 0, highest = 0;
    for (int lane = 0; lane < 8; ++lane) {
        lowest = std::min(lowest, int(low[lane]));
        highest = std::max(highest, int(high[lane]));
    }
    for (; i < count; ++i) {
        lowest = std::min(lowest, int(samples[i]));
        highest = std::max(highest, int(samples[i]));
    }
    return std::max(highest, -lowest);
}

// Where a WAV file's sound lies and what it is.
struct WavLayout {
    int channels = 0;
    qint64 rate = 0;
    int bits = 0;
    qint64 soundStart = 0;
    qint64 soundLength = 0;
};

// The header and the chunks up to the sound; what is no 16-bit WAV sound fails.
WavLayout readLayout(QFile& file) {
    char head[12];
    qint64 got = 0;
    readExactly(file, 0, head, 12, &got);
    if (got < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        fail("Not a WAV file.");

    const qint64 fileLength = file.size();
    WavLayout layout;
    bool found = false;
    qint64 offset = 12;
    while (offset + 8 <= fileLength) {
        char chunk[8];
        readExactly(file, offset, chunk, 8, &got);
        if (got < 8) break;
        const qint64 size = u32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            char format[16] = {};
            readExactly(file, offset + 8, format, 16, &got);
            layout.channels = u16(format + 2);
            layout.rate = u32(format + 4);
            layout.bits = u16(format + 14);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            found = true;
            layout.soundStart = offset + 8;
            layout.soundLength = std::min(size, fileLength - layout.soundStart);
            break;
        }
        offset += 8 + size + (size % 2);
    }
    if (!found || layout.channels == 0 || layout.rate == 0) fail("The WAV file has no sound in it.");
    if (layout.bits != 16) fail("Not 16-bit sound.");
    return layout;
}

// The loudest sample of each `framesPerPeak` frames, read block by block.
void readPeaks(QFile& file, const WavLayout& layout, qint64 frames, qint64 framesPerPeak, float* peaks) {
    const int channels = layout.channels;
    const qint64 frameBytes = qint64(channels) * 2;
    const qint64 framesPerBlock = std::clamp<qint64>(blockBytesCap / frameBytes, 1, blockFrames);
    std::vector<qint16> block(size_t(framesPerBlock * channels));
    qint64 got = 0;
    for (qint64 first = 0; first < frames; first += framesPerBlock) {
        const qint64 count = std::min(framesPerBlock, frames - first);
        readExactly(file, layout.soundStart + first * frameBytes, reinterpret_cast<char*>(block.data()), count * frameBytes,
                    &got);
        const qint64 whole = got / frameBytes;
        if (whole <= 0) break;
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
        for (qint64 i = 0; i < whole * channels; ++i) block[size_t(i)] = qFromLittleEndian(block[size_t(i)]);
#endif
        // Peak by peak: each 10 ms of the block in one pass.
        const qint16* samples = block.data();
        for (qint64 frame = first, left = whole; left > 0;) {
            const qint64 index = frame / framesPerPeak;
            const qint64 span = std::min(left, (index + 1) * framesPerPeak - frame);
            const qint64 taken = span * channels;
            const float level = float(loudestOf(samples, taken)) / 32768.0f;
            if (level > peaks[index]) peaks[index] = level;
            samples += taken;
            frame += span;
            left -= span;
        }
    }
}

}  // namespace

SoundWav SoundWav::readNow(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) failedRead(file);
    const WavLayout layout = readLayout(file);
    const qint64 rate = layout.rate;
    const qint64 frames = layout.soundLength / (qint64(layout.channels) * 2);
    const qint64 framesPerPeak = std::max<qint64>(rate / 100, 1);
    SoundWav wav;
    wav.channels = layout.channels;
    wav.lengthMs = (frames * 1000 * 2 + rate) / (rate * 2);
    wav.peaks = QVector<float>((frames + framesPerPeak - 1) / framesPerPeak, 0.0f);
    readPeaks(file, layout, frames, framesPerPeak, wav.peaks.data());
    return wav;
}

QCoro::Task<SoundWav> SoundWav::read(QString path) {
    // The failure comes back as a value: Qt would wrap it in an exception of its own.
    struct Outcome {
        SoundWav wav;
        std::exception_ptr error;
    };
    QFuture<Outcome> work = QtConcurrent::run([path] {
        try {
            return Outcome{readNow(path), nullptr};
        } catch (...) {
            return Outcome{{}, std::current_exception()};
        }
    });
    Outcome outcome = co_await work;
    if (outcome.error) std::rethrow_exception(outcome.error);
    co_return std::move(outcome.wav);
}

}  // namespace velto
