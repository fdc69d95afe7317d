#pragma once
// Sound files for the audio editor's tests: tones made by the real ffmpeg, and WAVs written by
// hand, chunk by chunk, for the reader's faults.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace velto::testing {

// Runs ffmpeg quietly; true when it made the file.
inline bool makeSound(const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-loglevel", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// A sine of `seconds` at 440 Hz in `channels` channels, 16-bit at `rate` Hz, into `path`.
inline bool makeTone(const QString& path, double seconds, int channels = 2, int rate = 44100) {
    return makeSound({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
                      "-ac", QString::number(channels), "-c:a", "pcm_s16le", path});
}

// How long ffprobe says the file is, in milliseconds; -1 when it cannot tell.
inline qint64 probedMs(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return -1;
    bool ok = false;
    const double seconds = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? qint64(seconds * 1000 + 0.5) : -1;
}

inline QByteArray le32(quint32 value) {
    QByteArray bytes(4, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray le16(quint16 value) {
    QByteArray bytes(2, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray chunk(const char* id, const QByteArray& body, std::optional<quint32> claimed = std::nullopt) {
    QByteArray bytes = QByteArray(id, 4) + le32(claimed.value_or(quint32(body.size()))) + body;
    if (body.size() % 2) bytes += '\0';
    return bytes;
}

inline QByteArray fmtChunk(int channels, int rate, int bits) {
    return chunk("fmt ", le16(1) + le16(quint16(channels)) + le32(quint32(rate)) +
                             le32(quint32(qint64(rate) * channels * bits / 8)) + le16(quint16(channels * bits / 8)) +
                             le16(quint16(bits)));
}

inline QByteArray riff(const QByteArray& chunks) { return "RIFF" + le32(quint32(chunks.size() + 4)) + "WAVE" + chunks; }

inline QByteArray samples(std::initializer_list<qint16> values) {
    QByteArray bytes;
    for (qint16 value : values) bytes += le16(quint16(value));
    return bytes;
}

}  // namespace velto::testing
