#pragma once
// The recording tap's arithmetic on 48 kHz mono 16-bit PCM: each group of three samples
// becomes their average as one 16 kHz sample (no filter: the live words need no better), and
// the sum of squares gives the level. Bytes of an incomplete group wait for the next chunk.
#include <QByteArray>

namespace velto {

class PcmTap {
public:
    static constexpr int step = 3;  // 48 kHz samples averaged into one 16 kHz sample

    struct Heard {
        QByteArray downsampled;  // 16 kHz mono 16-bit little-endian
        double sumOfSquares = 0;
        qsizetype samples = 0;  // 48 kHz samples in the whole groups
    };

    // Works on the leftover followed by `chunk`.
    Heard take(const QByteArray& chunk);
    qsizetype leftover() const { return leftover_.size(); }

    // Decibels relative to full scale of the rms of `heard`; -60 for silence. Not limited from
    // below: an rms of 1 gives about -90.3.
    static double levelOf(const Heard& heard);

private:
    QByteArray leftover_;
};

}  // namespace velto
