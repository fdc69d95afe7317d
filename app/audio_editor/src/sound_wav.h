#pragma once
// A 16-bit WAV file reduced to its peaks, one per 10 ms, for the audio editor's waveform and
// overview. The file is read in blocks on a worker of its own, never whole.
#include <QString>
#include <QVector>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace velto {

// A refused or unreadable WAV; its text is a sentence for the member.
class SoundWavException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SoundWav {
    static constexpr int peaksPerSecond = 100;

    int channels = 0;
    qint64 lengthMs = 0;
    QVector<float> peaks;  // 0..1: the loudest sample of each 10 ms over all channels

    // Reads on a worker; throws SoundWavException.
    static QCoro::Task<SoundWav> read(QString path);
    // The same, on the calling thread.
    static SoundWav readNow(const QString& path);
};

}  // namespace velto
