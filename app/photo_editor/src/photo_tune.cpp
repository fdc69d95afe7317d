/*
 * Folds the eight tune values into one 3 by 4 colour matrix and runs every pixel through it.
 * matrixOf chains the adjustments in a fixed order, tunedNow turns the result into integer tables
 * and applies them, and tuned does the same on a worker thread. Because the steps are merged
 * first, the cost per pixel is the same however many adjustments are set.
 */
#include "photo_editor/src/photo_tune.h"

#include <QtConcurrent/QtConcurrentRun>
#include <array>
#include <cmath>
#include <qcoro/qcorofuture.h>

namespace velto {

namespace {

// Row-major 3×4: rgb' = M · (r, g, b, 1), channels from 0 to 1.
using ColourMatrix = std::array<double, 12>;

ColourMatrix identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}; }

// b after a.
ColourMatrix then(const ColourMatrix& a, const ColourMatrix& b) {
    ColourMatrix m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The fourth column is the offset: b's own plus a's offset passed through b. Doubling
            // and then adding 0.1 gives 2r + 0.2 if the order is swapped, so the order of calls
            // matters.
            double v = c == 3 ? b[size_t(r * 4 + 3)] : 0;
            for (int k = 0; k < 3; ++k) v += b[size_t(r * 4 + k)] * a[size_t(k * 4 + c)];
            m[size_t(r * 4 + c)] = v;
        }
    }
    return m;
}

ColourMatrix gains(double r, double g, double b, double offset = 0) {
    return {r, 0, 0, offset, 0, g, 0, offset, 0, 0, b, offset};
}

// Mixes each channel with a weighted grey: s = 0 gives pure grey, s = 1 changes nothing. The
// weights add up to 1, so each row does too and greys keep their value.
ColourMatrix saturation(double s) {
    const double lr = 0.2126, lg = 0.7152, lb = 0.0722;
    return {lr * (1 - s) + s, lg * (1 - s),     lb * (1 - s),     0, lr * (1 - s), lg * (1 - s) + s, lb * (1 - s), 0,
            lr * (1 - s),     lg * (1 - s),     lb * (1 - s) + s, 0};
}

// A turn of the hue about the grey axis.
ColourMatrix hueTurn(double degrees) {
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double k = 1.0 / 3, q = std::sqrt(k);
    return {c + (1 - c) * k,     k * (1 - c) - q * s, k * (1 - c) + q * s, 0, k * (1 - c) + q * s, c + k * (1 - c),
            k * (1 - c) - q * s, 0,                   k * (1 - c) - q * s, k * (1 - c) + q * s, c + k * (1 - c), 0};
}

ColourMatrix matrixOf(const TuneValues& v) {
    auto at = [&](TuneKind kind) { return v[size_t(kind)]; };
    ColourMatrix m = identity();
    // 0 gives a gain of 1, 1 gives about 2.83 and -1 about 0.35, so the gain never reaches zero.
    const double exposure = std::pow(2.0, at(TuneKind::exposure) * 1.5);
    m = then(m, gains(exposure, exposure, exposure));
    m = then(m, gains(1, 1, 1, at(TuneKind::brightness) * 0.35));
    const double contrast = 1 + at(TuneKind::contrast);
    // The offset holds middle grey still: 0.5 times the contrast plus 0.5 * (1 - contrast) is 0.5.
    // At -1 the gain is 0 and every colour becomes that grey.
    m = then(m, gains(contrast, contrast, contrast, 0.5 * (1 - contrast)));
    m = then(m, saturation(1 + at(TuneKind::saturation)));
    m = then(m, hueTurn(at(TuneKind::hue) * 180));
    const double warm = at(TuneKind::temperature) * 0.15;
    m = then(m, gains(1, 1, 1));
    // Entries 3, 7 and 11 are the red, green and blue offsets, so adding to them acts as a step
    // after the hue turn. Temperature 1 lifts red by 0.15 and lowers blue as much; tint moves
    // green alone.
    m[3] += warm;
    m[11] -= warm;
    m[7] += at(TuneKind::tint) * 0.15;
    // Negative fade counts as 0. At 1 the range shrinks to 0.65 and shifts by 0.175, so black
    // becomes 0.175 and white 0.825.
    const double fade = std::clamp(at(TuneKind::fade), 0.0, 1.0) * 0.35;
    m = then(m, gains(1 - fade, 1 - fade, 1 - fade, fade * 0.5));
    return m;
}

}  // namespace

bool isUntuned(const TuneValues& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return v == 0; });
}

std::pair<double, double> tuneRange(TuneKind kind) {
    return kind == TuneKind::fade ? std::pair{0.0, 1.0} : std::pair{-1.0, 1.0};
}

QImage tunedNow(const QImage& picture, const TuneValues& values) {
    if (isUntuned(values)) return picture;
    // ARGB32 holds colours not multiplied by alpha, so the matrix can work on them directly and
    // alpha passes through unchanged. It is also the layout the QRgb cast below relies on.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    const ColourMatrix m = matrixOf(values);
    // Integer tables for each column of the matrix, so one pixel is nine lookups and adds.
    std::array<std::array<int, 256>, 9> table{};
    // Entries are in 1/256 steps to keep fractions without floating point: gain 1.5 on 100 stores
    // 38400, and the shift by 8 gives 150.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 256; ++i) table[size_t(r * 3 + k)][size_t(i)] = qRound(m[size_t(r * 4 + k)] * i * 256);
    const std::array<int, 3> offset{qRound(m[3] * 255 * 256), qRound(m[7] * 255 * 256), qRound(m[11] * 255 * 256)};
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            const int in[3] = {qRed(p), qGreen(p), qBlue(p)};
            int channel[3];
            for (int r = 0; r < 3; ++r) {
                const int v = offset[size_t(r)] + table[size_t(r * 3)][size_t(in[0])] + table[size_t(r * 3 + 1)][size_t(in[1])] +
                              table[size_t(r * 3 + 2)][size_t(in[2])];
                // Clamped once, after the whole chain, so a colour that exposure pushes past white
                // can still be brought back by a lower contrast.
                channel[r] = std::clamp(v >> 8, 0, 255);
            }
            line[x] = qRgba(channel[0], channel[1], channel[2], qAlpha(p));
        }
    }
    return out;
}

// The arguments are taken by value because the coroutine and its worker can outlast the caller's
// variables. Copying the QImage shares its pixels.
QCoro::Task<QImage> tuned(QImage picture, TuneValues values) {
    QFuture<QImage> work = QtConcurrent::run([picture, values] { return tunedNow(picture, values); });
    co_return co_await work;
}

}  // namespace velto
