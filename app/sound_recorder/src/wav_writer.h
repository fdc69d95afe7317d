#pragma once
// Writes 16-bit PCM into a WAV file as it arrives: 44 zero bytes first, each chunk appended at
// once (a recording never sits in memory), and the header filled in with the final sizes when
// the file is closed.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace velto {

class WavWriter {
public:
    WavWriter(int sampleRate, int channels) : sampleRate_(sampleRate), channels_(channels) {}

    // The 44-byte header of a PCM WAV holding `dataBytes` of samples.
    static QByteArray header(int sampleRate, int channels, quint32 dataBytes);

    // A new or emptied file; throws std::runtime_error when it cannot be written.
    void open(const QString& path);
    void append(const QByteArray& samples);
    // Flushes, closes and writes the header at the start of the file; throws when that fails.
    void close();
    // Closes without a header, ignoring failures.
    void abandon();

    bool isOpen() const { return file_.isOpen(); }
    QString path() const { return file_.fileName(); }
    quint32 dataBytes() const { return dataBytes_; }

private:
    int sampleRate_;
    int channels_;
    QFile file_;
    quint32 dataBytes_ = 0;
};

}  // namespace velto
