#pragma once
// Writes 16-bit PCM into a WAV file as it arrives: 44 zero bytes first, each chunk appended at
// once (a recording never sits in memory), and the header filled in with the final sizes when
// the file is closed. A write that fails (a full disk, a folder gone) or a file that reaches
// the most its 32-bit size fields can say stops the writer, never the recording's program:
// what was written stays, in whole frames, and close() gives it a header that reads its length.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace velto {

class WavWriter {
public:
    // The most sample bytes a WAV's size fields can hold (its RIFF size is the data + 36).
    static constexpr quint32 sizeFieldLimit = 0xFFFFFFFFu - 36;

    // `limit` caps the sample bytes (rounded down to whole frames); tests lower it.
    WavWriter(int sampleRate, int channels, quint32 limit = sizeFieldLimit);

    // The 44-byte header of a PCM WAV holding `dataBytes` of samples.
    static QByteArray header(int sampleRate, int channels, quint32 dataBytes);

    // A new or emptied file; throws std::runtime_error when it cannot be written.
    void open(const QString& path);
    // Writes the samples; false once the writer has stopped (this chunk or an earlier one did
    // not fit or could not be written), and stopReason() then says why.
    bool append(const QByteArray& samples);
    // Flushes, closes and writes the header at the start of the file; throws when that fails.
    void close();
    // Closes without a header, ignoring failures.
    void abandon();

    bool isOpen() const { return file_.isOpen(); }
    bool stopped() const { return !stopReason_.isEmpty(); }
    const QString& stopReason() const { return stopReason_; }
    QString path() const { return file_.fileName(); }
    quint32 dataBytes() const { return dataBytes_; }

private:
    void stop(const QString& reason, qint64 written);

    int sampleRate_;
    int channels_;
    quint32 limit_;
    QFile file_;
    quint32 dataBytes_ = 0;
    QString stopReason_;
};

}  // namespace velto
