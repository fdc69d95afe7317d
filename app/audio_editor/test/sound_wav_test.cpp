/*
 * Feeds the WAV reader files built byte by byte, plus a few from ffmpeg, and checks the channels,
 * length and peaks it returns or the sentence it refuses with. A peak is the loudest sample over
 * all channels in about 10 ms, as a share of 32768. Most tests call readNow directly; one goes
 * through read, whose results and failures arrive through a task. The last tests hold the reader
 * to a slow recount of the same samples and to the cost of a plain read.
 */
#include "audio_editor/src/sound_wav.h"
#include "sound_fixtures.h"

#include "tests/support/least_time.h"
#include "toolkit_core/src/tasks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

using namespace velto;
using namespace velto::testing;

namespace {

struct Folder {
    QTemporaryDir dir;
    // The same name may be written again, as opening for writing empties the file first.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
};

QString failureOf(const QString& path) {
    try {
        SoundWav::readNow(path);
    } catch (const SoundWavException& error) {
        return QString::fromUtf8(error.what());
    }
    // An empty text means the file was read without a refusal.
    return {};
}

QByteArray frames(int count, qint16 left, qint16 right) {
    QByteArray bytes;
    // The channels of a frame lie side by side, left first, four bytes in all.
    for (int i = 0; i < count; ++i) bytes += samples({left, right});
    return bytes;
}

}  // namespace

TEST(SoundWav, ChunksAreWalkedInAnyOrderWithPadBytesAndShortData) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int channels;
        qint64 lengthMs;
        int peaks;
    };
    const QByteArray stereo = fmtChunk(2, 8000, 16);
    // 80 frames at 8000 Hz last 10 ms, which is just one peak.
    const QByteArray tenMs = frames(80, 0, -16384);
    const Case cases[] = {
        {"plain", riff(stereo + chunk("data", tenMs)), 2, 10, 1},
        // A three-byte chunk is followed by one pad byte before the next id.
        {"odd chunk first", riff(chunk("LIST", "abc") + stereo + chunk("data", tenMs)), 2, 10, 1},
        // A cut file, and the largest size a header can claim: only the bytes there count.
        {"data past the end", riff(stereo + chunk("data", tenMs, 160000)), 2, 10, 1},
        {"largest size", riff(stereo + chunk("data", tenMs, 0xFFFFFFFFu)), 2, 10, 1},
        {"empty data", riff(stereo + chunk("data", {})), 2, 0, 0},
        // 125 frames at 8 kHz: 15.625 ms rounds up, and the last peak covers 45 frames.
        {"part of a peak", riff(stereo + chunk("data", frames(125, 100, 100))), 2, 16, 2},
    };
    Folder folder;
    for (const Case& c : cases) {
        const SoundWav wav = SoundWav::readNow(folder.write(QString::fromLatin1(c.name), c.bytes));
        EXPECT_EQ(wav.channels, c.channels) << c.name;
        EXPECT_EQ(wav.lengthMs, c.lengthMs) << c.name;
        EXPECT_EQ(wav.peaks.size(), c.peaks) << c.name;
    }
}

TEST(SoundWav, PeaksAreTheLoudestSampleOverAllChannels) {
    Folder folder;
    // Left silent, right at -16384 for the first 10 ms; then -32768 on the left.
    const QByteArray bytes = riff(fmtChunk(2, 8000, 16) + chunk("data", frames(80, 0, -16384) + frames(80, -32768, 5)));
    const SoundWav wav = SoundWav::readNow(folder.write("stereo.wav", bytes));
    ASSERT_EQ(wav.peaks.size(), 2);
    EXPECT_FLOAT_EQ(wav.peaks[0], 0.5f);
    EXPECT_FLOAT_EQ(wav.peaks[1], 1.0f);
}

TEST(SoundWav, FramesPerPeakFollowTheRate) {
    Folder folder;
    struct Case {
        int rate;
        int frameCount;
        int peaks;
    };
    // 8 kHz: 80 frames a peak; 44.1 kHz: 441; under 100 Hz: 1.
    for (const Case c : {Case{8000, 800, 10}, Case{44100, 4410, 10}, Case{50, 7, 7}}) {
        // A rate of 50 would give half a frame per 10 ms, so a peak is held to at least one frame:
        // 7 frames make 7 peaks.
        QByteArray data;
        for (int i = 0; i < c.frameCount; ++i) data += samples({qint16(i % 2 ? 1000 : -1000)});
        const SoundWav wav = SoundWav::readNow(folder.write("rate.wav", riff(fmtChunk(1, c.rate, 16) + chunk("data", data))));
        EXPECT_EQ(wav.peaks.size(), c.peaks) << c.rate;
    }
}

TEST(SoundWav, RefusedFilesSayWhy) {
    Folder folder;
    const QByteArray sound = chunk("data", frames(80, 1, 1));
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* sentence;
    };
    // The order of chunks is free but for one rule: the format must come before the data, or the
    // file counts as having no sound.
    const Case cases[] = {
        {"short", "RIFF", "Not a WAV file."},
        {"not wave", "RIFF\x04\0\0\0AVI ", "Not a WAV file."},
        {"no data", riff(fmtChunk(2, 8000, 16)), "The WAV file has no sound in it."},
        {"data before fmt", riff(sound + fmtChunk(2, 8000, 16)), "The WAV file has no sound in it."},
        {"no channels", riff(fmtChunk(0, 8000, 16) + sound), "The WAV file has no sound in it."},
        {"8-bit", riff(fmtChunk(2, 8000, 8) + sound), "Not 16-bit sound."},
        {"24-bit", riff(fmtChunk(2, 8000, 24) + sound), "Not 16-bit sound."},
    };
    for (const Case& c : cases) EXPECT_EQ(failureOf(folder.write(QString::fromLatin1(c.name), c.bytes)), c.sentence) << c.name;
}

TEST(SoundWav, AnAbsurdChannelCountIsReadInSmallBlocks) {
    Folder folder;
    // 65,535 channels of one frame each would be an 8 GB block if the header were believed.
    QByteArray data(65535 * 2 * 3, '\0');
    // Samples are little-endian, so byte 7 is the high byte of the fourth sample.
    data[7] = char(0x40);  // one sample of the first frame at 0x4000 = 16384
    const SoundWav wav = SoundWav::readNow(folder.write("wide.wav", riff(fmtChunk(65535, 44100, 16) + chunk("data", data))));
    EXPECT_EQ(wav.channels, 65535);
    ASSERT_EQ(wav.peaks.size(), 1);
    EXPECT_FLOAT_EQ(wav.peaks[0], 0.5f);
}

TEST(SoundWav, GeneratedFilesReadOnAWorker) {
    Folder folder;
    const QString tone = folder.dir.filePath("tone.wav");
    const QString bytes8 = folder.dir.filePath("eight.wav");
    ASSERT_TRUE(makeTone(tone, 1.5, 2, 44100));
    ASSERT_TRUE(makeSound({"-f", "lavfi", "-i", "sine=duration=0.5", "-c:a", "pcm_u8", bytes8}));
    const SoundWav wav = waitForTask(SoundWav::read(tone));
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.lengthMs, 1500);
    EXPECT_EQ(wav.peaks.size(), 150);
    EXPECT_GT(wav.peaks[75], 0.05);
    EXPECT_LT(wav.peaks[75], 0.2);  // ffmpeg's sine is quiet
    // A refusal on the worker must reach the waiting caller as the same type of exception.
    EXPECT_THROW(waitForTask(SoundWav::read(bytes8)), SoundWavException);
    EXPECT_THROW(waitForTask(SoundWav::read(folder.dir.filePath("missing.wav"))), SoundWavException);
}

namespace {

// Samples that wander over the whole range, the same every run.
QByteArray wandering(qint64 count, quint32 seed) {
    QByteArray bytes(count * 2, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i) {
        // Unsigned arithmetic may wrap, and the upper 16 bits are taken because the low bits of
        // such a generator repeat soon.
        seed = seed * 1664525u + 1013904223u;
        const qint16 sample = qint16(seed >> 16);
        bytes[i * 2] = char(sample & 0xff);
        bytes[i * 2 + 1] = char((sample >> 8) & 0xff);
    }
    return bytes;
}

}  // namespace

TEST(SoundWav, PeaksAcrossBlocksMatchTheLoudestSampleOfEachTenMilliseconds) {
    Folder folder;
    // 44.1 kHz: a block of 65,536 frames ends inside a peak's 441 frames.
    for (const int channels : {1, 2, 3}) {
        SCOPED_TRACE(channels);
        // Leaves a last peak that is not full: 453 × 441 is 199,773, so the 454th covers 228
        // frames. The first block ends 268 frames into a peak, as 148 × 441 is 65,268, so the
        // loudest value so far must be carried into the next block.
        const qint64 frameCount = 200'001;
        const QByteArray data = wandering(frameCount * channels, quint32(channels));
        // Quieter by half, so that the loudest of a peak is not always the loudest there is.
        QByteArray quiet = data;
        // Odd places hold the high bytes, so halving them halves the samples.
        for (qint64 i = 1; i < quiet.size(); i += 2) quiet[i] = char(qint8(quiet[i]) / 2);
        const SoundWav wav = SoundWav::readNow(folder.write("sound.wav", riff(fmtChunk(channels, 44100, 16) + chunk("data", quiet))));
        ASSERT_EQ(wav.peaks.size(), (frameCount + 440) / 441);
        const auto* samples = reinterpret_cast<const uchar*>(quiet.constData());
        // Recounts from the bytes themselves, one sample at a time, so the expected value shares
        // no code with the reader.
        for (qint64 peak = 0; peak < wav.peaks.size(); ++peak) {
            int loudest = 0;
            for (qint64 frame = peak * 441; frame < std::min(frameCount, (peak + 1) * 441); ++frame)
                for (int channel = 0; channel < channels; ++channel) {
                    const qint64 at = (frame * channels + channel) * 2;
                    loudest = std::max(loudest, std::abs(int(qint16(samples[at] | samples[at + 1] << 8))));
                }
            ASSERT_FLOAT_EQ(wav.peaks[peak], float(loudest) / 32768.0f) << "peak " << peak;
        }
    }
}

TEST(SoundWav, ReadingPeaksCostsAFewTimesASequentialReadOfTheFile) {
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
    // Without optimising, or with the sanitizer's checks, the ratio would say little about the
    // reader.
    GTEST_SKIP() << "the cost of the peaks against a read is measured in optimised builds";
#endif
    Folder folder;
    const QString path =
        folder.write("minute.wav", riff(fmtChunk(2, 44100, 16) + chunk("data", wandering(44100 * 2 * 60, 7))));
    QByteArray block(1 << 18, Qt::Uninitialized);
    // The limit is a ratio to reading the same file in large blocks on the same machine, so it
    // does not depend on how fast that machine is.
    const qint64 read = leastNanos(5, [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        while (file.read(block.data(), block.size()) > 0) {
        }
    });
    const qint64 peaks = leastNanos(5, [&] { EXPECT_EQ(SoundWav::readNow(path).peaks.size(), 6000); });
    EXPECT_LE(peaks, 4 * read) << peaks / 1e6 << " ms against a read of " << read / 1e6 << " ms";
}
