/*
 * Writes a placeholder header, then the samples, then the real header over the placeholder. open()
 * comes first and close() last; in between append() counts the sample bytes in dataBytes_, and
 * stop() trims that count to whole frames and sets stopReason_, after which append() refuses.
 * close() builds the header from dataBytes_, so a stopped writer is closed the same way.
 */
#include "sound_recorder/src/wav_writer.h"

#include <QtEndian>
#include <algorithm>
#include <stdexcept>

namespace velto {

namespace {

void put16(QByteArray& bytes, int at, quint16 value) { qToLittleEndian(value, bytes.data() + at); }
void put32(QByteArray& bytes, int at, quint32 value) { qToLittleEndian(value, bytes.data() + at); }

std::runtime_error failure(const QString& what, const QFile& file) {
    return std::runtime_error((what + QStringLiteral(" ") + file.fileName() + QStringLiteral(": ") + file.errorString())
                                  .toStdString());
}

}  // namespace

WavWriter::WavWriter(int sampleRate, int channels, quint32 limit)
    : sampleRate_(sampleRate), channels_(channels), limit_(limit - limit % quint32(channels * 2)) {}

QByteArray WavWriter::header(int sampleRate, int channels, quint32 dataBytes) {
    QByteArray bytes(44, '\0');
    bytes.replace(0, 4, "RIFF");
    // The RIFF size counts what follows its own field: 44 - 8 = 36 header bytes and the data, so
    // 1000 bytes of samples give 1036.
    put32(bytes, 4, dataBytes + 36);
    bytes.replace(8, 8, "WAVEfmt ");
    put32(bytes, 16, 16);
    put16(bytes, 20, 1);
    put16(bytes, 22, quint16(channels));
    put32(bytes, 24, quint32(sampleRate));
    put32(bytes, 28, quint32(sampleRate * channels * 2));
    put16(bytes, 32, quint16(channels * 2));
    put16(bytes, 34, 16);
    bytes.replace(36, 4, "data");
    put32(bytes, 40, dataBytes);
    return bytes;
}

void WavWriter::open(const QString& path) {
    file_.setFileName(path);
    // Unbuffered, so that a failing write shows at once and dataBytes_ is what the file holds.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw failure(QStringLiteral("cannot write"), file_);
    if (file_.write(QByteArray(44, '\0')) != 44) {
        abandon();
        throw failure(QStringLiteral("cannot write"), file_);
    }
    dataBytes_ = 0;
    stopReason_.clear();
}

bool WavWriter::append(const QByteArray& samples) {
    if (!file_.isOpen() || stopped()) return false;
    const qint64 room = qint64(limit_) - dataBytes_;
    // With 900 of 1000 bytes held, a chunk of 300 writes 100 and then stops. A chunk that fits
    // exactly still answers true; the next one stops the writer.
    const qint64 wanted = std::min<qint64>(samples.size(), room);
    const qint64 written = wanted > 0 ? file_.write(samples.constData(), wanted) : 0;
    if (written < wanted) {
        // write() answers -1 on an error, which counts as 0 bytes. The message is made first, as
        // the resize in stop() may change errorString().
        stop(QString::fromStdString(failure(QStringLiteral("cannot write"), file_).what()), std::max<qint64>(written, 0));
        return false;
    }
    dataBytes_ += quint32(written);
    if (wanted < samples.size()) {
        stop(QStringLiteral("%1 is as long as a WAV file can be").arg(file_.fileName()), 0);
        return false;
    }
    return true;
}

void WavWriter::stop(const QString& reason, qint64 written) {
    stopReason_ = reason;
    // A frame cut in two would shift every sample after it: only whole frames count.
    const quint32 frame = quint32(channels_ * 2);
    // In mono, 96000 bytes held and 1001 just written make 97001, cut to 97000.
    const quint32 whole = quint32(dataBytes_ + written) / frame * frame;
    if (whole != dataBytes_ + written) file_.resize(44 + qint64(whole));
    dataBytes_ = whole;
}

void WavWriter::close() {
    if (!file_.isOpen()) return;
    const bool flushed = file_.flush();
    file_.close();
    if (!flushed) throw failure(QStringLiteral("cannot flush"), file_);
    // Open again without emptying, to fill in the header at the start.
    if (!file_.open(QIODevice::ReadWrite)) throw failure(QStringLiteral("cannot reopen"), file_);
    const bool written = file_.seek(0) && file_.write(header(sampleRate_, channels_, dataBytes_)) == 44;
    file_.close();
    if (!written) throw failure(QStringLiteral("cannot write the header of"), file_);
}

// The file stays on the disk with its zero header; removing it is up to the caller.
void WavWriter::abandon() { file_.close(); }

}  // namespace velto
