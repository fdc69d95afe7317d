#include "create/src/create_frame_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velto::framePixels {

namespace {

// Sums of at most 255 times the width divided by the width, as a multiplication and a shift:
// exact for widths up to 256 (checked for every sum), where the product stays in 32 bits, so the
// rows divide in vector instructions. Wider boxes multiply in 64 bits.
struct NarrowDivide {
    quint32 factor;
    quint32 operator()(quint32 sum) const { return (sum * factor) >> 24; }
};
struct WideDivide {
    quint64 reciprocal;
    quint32 operator()(quint32 sum) const { return quint32((quint64(sum) * reciprocal) >> 32); }
};

// Loops below go in runs of 8 that the compiler turns into vector instructions, then one by one.
template <typename Divide>
void divideDifferences(quint32* __restrict out, const quint32* __restrict ends, const quint32* __restrict starts,
                       int count, Divide divide) {
    int x = 0;
    for (; x + 8 <= count; x += 8)
        for (int k = 0; k < 8; ++k) out[x + k] = divide(ends[x + k] - starts[x + k]);
    for (; x < count; ++x) out[x] = divide(ends[x] - starts[x]);
}

template <typename Divide>
void divideAndSlide(quint32* __restrict out, quint32* __restrict sums, const quint32* __restrict entering,
                    const quint32* __restrict leaving, int count, Divide divide) {
    int x = 0;
    for (; x + 8 <= count; x += 8)
        for (int k = 0; k < 8; ++k) {
            out[x + k] = divide(sums[x + k]);
            sums[x + k] += entering[x + k] - leaving[x + k];
        }
    for (; x < count; ++x) {
        out[x] = divide(sums[x]);
        sums[x] += entering[x] - leaving[x];
    }
}

// Each of `count` values shifted up by `bits`, or down when it is negative.
void shiftRun(quint32* __restrict to, const quint32* __restrict from, int count, int bits) {
    int x = 0;
    if (bits < 0) {
        for (; x + 8 <= count; x += 8)
            for (int k = 0; k < 8; ++k) to[x + k] = from[x + k] >> -bits;
        for (; x < count; ++x) to[x] = from[x] >> -bits;
        return;
    }
    for (; x + 8 <= count; x += 8)
        for (int k = 0; k < 8; ++k) to[x + k] = from[x + k] << bits;
    for (; x < count; ++x) to[x] = from[x] << bits;
}

void addRow(quint32* __restrict sums, const quint32* __restrict row, int count) {
    int x = 0;
    for (; x + 8 <= count; x += 8)
        for (int k = 0; k < 8; ++k) sums[x + k] += row[x + k];
    for (; x < count; ++x) sums[x] += row[x];
}

// Three rounds of a box of 2 × `box` + 1 along the rows and then down the columns, each sum taken
// over the nearest pixel where the box passes an edge.
template <typename Divide>
void blurBoxes(std::vector<quint32>& alpha, int w, int h, int box, Divide divide) {
    const int width = 2 * box + 1;
    // Along a row: the sums over the row with its edges repeated, as differences of running totals.
    std::vector<quint32> totals(size_t(w + width));
    const auto passAlong = [&] {
        for (int y = 0; y < h; ++y) {
            quint32* row = alpha.data() + size_t(y) * size_t(w);
            quint32 total = 0;
            quint32* running = totals.data();
            *running++ = 0;
            for (int k = 0; k < box; ++k) *running++ = total += row[0];
            for (int x = 0; x < w; ++x) *running++ = total += row[x];
            for (int k = 0; k < box; ++k) *running++ = total += row[w - 1];
            divideDifferences(row, totals.data() + width, totals.data(), w, divide);
        }
    };
    // Down the columns, all of a row at once.
    std::vector<quint32> before(alpha.size());
    std::vector<quint32> sums(static_cast<size_t>(w));
    const auto passDown = [&] {
        before = alpha;
        std::fill(sums.begin(), sums.end(), 0u);
        for (int i = -box; i <= box; ++i)
            addRow(sums.data(), before.data() + size_t(std::clamp(i, 0, h - 1)) * size_t(w), w);
        for (int i = 0; i < h; ++i)
            divideAndSlide(alpha.data() + size_t(i) * size_t(w), sums.data(),
                           before.data() + size_t(std::min(i + box + 1, h - 1)) * size_t(w),
                           before.data() + size_t(std::max(i - box, 0)) * size_t(w), w, divide);
    };
    for (int round = 0; round < 3; ++round) {
        passAlong();
        passDown();
    }
}

std::vector<quint32> alphaValuesOf(const QImage& image) {
    const int w = image.width();
    std::vector<quint32> alpha(size_t(w) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        shiftRun(alpha.data() + size_t(y) * size_t(w), reinterpret_cast<const quint32*>(image.constScanLine(y)), w,
                 -24);
    return alpha;
}

}  // namespace

void blurValues(std::vector<quint32>& alpha, int w, int h, int radius) {
    if (radius < 1) return;
    const int box = std::max(1, radius / 3);
    const quint32 width = quint32(2 * box + 1);
    if (width <= 256) blurBoxes(alpha, w, h, box, NarrowDivide{quint32(((quint64(1) << 24) + width - 1) / width)});
    else blurBoxes(alpha, w, h, box, WideDivide{(quint64(1) << 32) / quint64(width) + 1});
}

void blurAlpha(QImage& image, int radius) {
    if (radius < 1) return;
    std::vector<quint32> alpha = alphaValuesOf(image);
    blurValues(alpha, image.width(), image.height(), radius);
    for (int y = 0; y < image.height(); ++y)
        shiftRun(reinterpret_cast<quint32*>(image.scanLine(y)), alpha.data() + size_t(y) * size_t(image.width()),
                 image.width(), 24);
}

namespace {

// Where each of `count` device pixels samples a row (or column) of `length` values stretched over
// [start, start + extent): the two nearest values and the second one's weight in 256ths.
struct Samples {
    std::vector<int> first;
    std::vector<int> second;
    std::vector<quint32> weight;
};
Samples samplesOf(int from, int count, double start, double extent, int length) {
    Samples samples;
    samples.first.resize(size_t(count));
    samples.second.resize(size_t(count));
    samples.weight.resize(size_t(count));
    const double step = length / extent;
    for (int i = 0; i < count; ++i) {
        const double at = (from + i + 0.5 - start) * step - 0.5;
        const double below = std::floor(at);
        const int index = int(below);
        samples.first[size_t(i)] = std::clamp(index, 0, length - 1);
        samples.second[size_t(i)] = std::clamp(index + 1, 0, length - 1);
        samples.weight[size_t(i)] = quint32(std::lround((at - below) * 256));
    }
    return samples;
}

// The run of samples of a row stretched to twice its length on whole pixels, as a shadow made at
// half resolution is: from `begin`, pair k of device pixels samples values m − 1 and m, then m and
// m + 1, a quarter of the way from m each time, where m is `source` + k. Only where the samples
// are exactly that, so it gives what they give.
struct Doubling {
    int begin = 0;
    int pairs = 0;
    int source = 0;
};
Doubling doublingOf(const Samples& along, int count) {
    const auto matches = [&](int i, int first, quint32 weight) {
        return along.first[size_t(i)] == first && along.second[size_t(i)] == first + 1 &&
               along.weight[size_t(i)] == weight;
    };
    Doubling doubling;
    while (doubling.begin + 1 < count && !matches(doubling.begin, along.first[size_t(doubling.begin)], 192))
        ++doubling.begin;
    if (doubling.begin + 1 >= count) return {};
    doubling.source = along.second[size_t(doubling.begin)];
    while (doubling.begin + 2 * doubling.pairs + 1 < count &&
           matches(doubling.begin + 2 * doubling.pairs, doubling.source + doubling.pairs - 1, 192) &&
           matches(doubling.begin + 2 * doubling.pairs + 1, doubling.source + doubling.pairs, 64))
        ++doubling.pairs;
    return doubling;
}

// Each of `count` values of `row` as the mix of its two samples; in the run of a doubling, by
// shifts and sums four pairs at a time.
void stretchRow(quint32* __restrict to, const quint32* __restrict row, const Samples& along, int count,
                const Doubling& doubling) {
    const int* first = along.first.data();
    const int* second = along.second.data();
    const quint32* weight = along.weight.data();
    const auto sampled = [&](int x) { to[x] = row[first[x]] * (256 - weight[x]) + row[second[x]] * weight[x]; };
    for (int x = 0; x < doubling.begin; ++x) sampled(x);
    const quint32* from = row + doubling.source;
    quint32* pairs = to + doubling.begin;
    int k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= doubling.pairs; k += 4) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k - 1));
        const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k + 1));
        const __m128i most = _mm_add_epi32(_mm_slli_epi32(at, 7), _mm_slli_epi32(at, 6));
        const __m128i even = _mm_add_epi32(_mm_slli_epi32(before, 6), most);
        const __m128i odd = _mm_add_epi32(most, _mm_slli_epi32(after, 6));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 2 * k), _mm_unpacklo_epi32(even, odd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 2 * k + 4), _mm_unpackhi_epi32(even, odd));
    }
#endif
    for (; k < doubling.pairs; ++k) {
        pairs[2 * k] = from[k - 1] * 64 + from[k] * 192;
        pairs[2 * k + 1] = from[k] * 192 + from[k + 1] * 64;
    }
    for (int x = doubling.begin + 2 * doubling.pairs; x < count; ++x) sampled(x);
}

// Shadow pixels from a mix of two stretched rows: (256 − weight) of `a` and weight of `b`, each
// value up to 255 × 256, so up to 255 × 256 × 256 mixed. Its top 16 bits times `factor` (the
// strength in 256ths), rounded and shifted by 16, give the alpha.
void mixShadowRows(quint32* __restrict to, const quint32* __restrict a, const quint32* __restrict b, int count,
                   quint32 weight, quint32 factor) {
    const quint32 keep = 256 - weight;
    int x = 0;
    for (; x + 8 <= count; x += 8)
        for (int k = 0; k < 8; ++k)
            to[x + k] = ((((a[x + k] * keep + b[x + k] * weight) >> 8) * factor + (1u << 15)) >> 16) << 24;
    for (; x < count; ++x) to[x] = ((((a[x] * keep + b[x] * weight) >> 8) * factor + (1u << 15)) >> 16) << 24;
}

}  // namespace

void stretchShadowInto(QImage& to, QPoint origin, const BlurredShadow& shadow, double strength) {
    const QRect covered = shadow.pixels() & QRect(origin, to.size());
    if (covered.isEmpty() || shadow.w < 1 || shadow.h < 1) return;
    const int wide = covered.width();
    const QRectF& target = shadow.target;
    const Samples across = samplesOf(covered.left(), wide, target.left(), target.width(), shadow.w);
    const Samples down = samplesOf(covered.top(), covered.height(), target.top(), target.height(), shadow.h);
    const quint32 factor = quint32(std::lround(std::clamp(strength, 0.0, 1.0) * 256));
    // Each source row the covered rows mix is stretched once along (the samples only go down the
    // rows), then the rows are mixed down, which runs in vector instructions.
    const int firstRow = down.first.front();
    const int rows = down.second.back() - firstRow + 1;
    // Every row is written before it is read, so the memory is not cleared first.
    const std::unique_ptr<quint32[]> stretched(new quint32[size_t(rows) * size_t(wide)]);
    const Doubling doubling = doublingOf(across, wide);
    for (int y = 0; y < rows; ++y)
        stretchRow(stretched.get() + size_t(y) * size_t(wide),
                   shadow.alpha.data() + size_t(firstRow + y) * size_t(shadow.w), across, wide, doubling);
    for (int y = 0; y < covered.height(); ++y)
        mixShadowRows(reinterpret_cast<quint32*>(to.scanLine(covered.top() + y - origin.y())) +
                          (covered.left() - origin.x()),
                      stretched.get() + size_t(down.first[size_t(y)] - firstRow) * size_t(wide),
                      stretched.get() + size_t(down.second[size_t(y)] - firstRow) * size_t(wide), wide,
                      down.weight[size_t(y)], factor);
}

namespace {

// Each of `count` bytes times `factor`, as pixels.
void multiplyRun(quint32* __restrict to, const quint8* __restrict from, int count, quint32 factor) {
    int x = 0;
    for (; x + 16 <= count; x += 16)
        for (int k = 0; k < 16; ++k) to[x + k] = quint32(from[x + k]) * factor;
    for (; x < count; ++x) to[x] = quint32(from[x]) * factor;
}

// Each of `count` bytes of `to` becomes the larger of itself and the one of `from` raised by
// `lift` (inked ones only, up to 255) or lowered by `-lift` (down to 0). In runs of 16 that the
// compiler turns into vector instructions.
void keepMostRaised(quint8* __restrict to, const quint8* __restrict from, int count, quint8 lift) {
    const auto raised = [lift](quint8 v) {
        const quint8 sum = quint8(v + lift);
        return v == 0 ? quint8(0) : sum < v ? quint8(255) : sum;
    };
    int x = 0;
#if defined(__SSE2__)
    // The same in saturating byte sums, which the compiler does not find by itself.
    const __m128i lifts = _mm_set1_epi8(char(lift));
    const __m128i none = _mm_setzero_si128();
    for (; x + 16 <= count; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i up = _mm_andnot_si128(_mm_cmpeq_epi8(v, none), _mm_adds_epu8(v, lifts));
        __m128i* out = reinterpret_cast<__m128i*>(to + x);
        _mm_storeu_si128(out, _mm_max_epu8(_mm_loadu_si128(out), up));
    }
#endif
    for (; x + 16 <= count; x += 16)
        for (int k = 0; k < 16; ++k) to[x + k] = std::max(to[x + k], raised(from[x + k]));
    for (; x < count; ++x) to[x] = std::max(to[x], raised(from[x]));
}

void keepMost(quint8* __restrict to, const quint8* __restrict from, int count) {
    int x = 0;
    for (; x + 16 <= count; x += 16)
        for (int k = 0; k < 16; ++k) to[x + k] = std::max(to[x + k], from[x + k]);
    for (; x < count; ++x) to[x] = std::max(to[x], from[x]);
}

void keepMostLowered(quint8* __restrict to, const quint8* __restrict from, int count, quint8 drop) {
    const auto lowered = [drop](quint8 v) { return v > drop ? quint8(v - drop) : quint8(0); };
    int x = 0;
#if defined(__SSE2__)
    const __m128i drops = _mm_set1_epi8(char(drop));
    for (; x + 16 <= count; x += 16) {
        const __m128i down = _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), drops);
        __m128i* out = reinterpret_cast<__m128i*>(to + x);
        _mm_storeu_si128(out, _mm_max_epu8(_mm_loadu_si128(out), down));
    }
#endif
    for (; x + 16 <= count; x += 16)
        for (int k = 0; k < 16; ++k) to[x + k] = std::max(to[x + k], lowered(from[x + k]));
    for (; x < count; ++x) to[x] = std::max(to[x], lowered(from[x]));
}

// The widening of widenOutlineInto: each pixel the most ink any inked one within `span` gives it.
// `lifts` holds, for each row offset, the lift of each distance along the row.
std::vector<quint8> widenInk(const quint8* ink, const std::vector<char>& inkedRow, int w, int h, int span,
                             const std::vector<int>& lifts) {
    std::vector<quint8> widened(size_t(w) * size_t(h), 0);
    // Each row's maxima are written before they are read, so the memory is not cleared first.
    const std::unique_ptr<quint8[]> nearest(new quint8[size_t(span + 1) * size_t(w)]);
    std::vector<quint8> across(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        if (!inkedRow[size_t(y)]) continue;
        // Only the part of the row within the span of its ink: nothing reaches further.
        const quint8* row = ink + size_t(y) * size_t(w);
        int first = 0;
        while (!row[first]) ++first;
        int last = w - 1;
        while (!row[last]) --last;
        const int from = std::max(0, first - span);
        const int n = std::min(w, last + 1 + span) - from;
        const quint8* source = row + from;
        std::copy(source, source + n, nearest.get());
        for (int j = 1; j <= span; ++j) {
            quint8* to = nearest.get() + size_t(j) * size_t(w);
            std::copy(to - w, to - w + n, to);
            if (j < n) {
                keepMost(to + j, source, n - j);
                keepMost(to, source + j, n - j);
            }
        }
        for (int rows = 0; rows <= span; ++rows) {
            const int* lift = lifts.data() + size_t(rows) * size_t(span + 1);
            if (lift[0] <= -255) break;
            std::fill(across.begin(), across.begin() + n, quint8(0));
            for (int j = 0; j <= span && lift[j] > -255; ++j) {
                const quint8* most = nearest.get() + size_t(j) * size_t(w);
                if (lift[j] >= 0) keepMostRaised(across.data(), most, n, quint8(std::min(lift[j], 255)));
                else keepMostLowered(across.data(), most, n, quint8(-lift[j]));
            }
            for (const int to : {y - rows, y + rows}) {
                if (to >= 0 && to < h) keepMost(widened.data() + size_t(to) * size_t(w) + from, across.data(), n);
                if (rows == 0) break;
            }
        }
    }
    return widened;
}

// Where the first and the last nonzero byte of `count` lie, eight at a time; none when all are 0.
std::optional<std::pair<int, int>> inkedSpan(const quint8* row, int count) {
    const auto word = [row](int at) {
        quint64 bytes;
        std::memcpy(&bytes, row + at, sizeof bytes);
        return bytes;
    };
    int first = 0;
    while (first + 8 <= count && !word(first)) first += 8;
    while (first < count && !row[first]) ++first;
    if (first == count) return std::nullopt;
    int last = count - 1;
    while (last - 7 > first && !word(last - 7)) last -= 8;
    while (!row[last]) --last;
    return std::pair(first, last);
}

}  // namespace

Ink inkOf(const QImage& drawn) {
    const int w = drawn.width();
    const int h = drawn.height();
    Q_ASSERT(drawn.format() == QImage::Format_Alpha8 && drawn.bytesPerLine() == w);
    Ink ink{w, h, drawn, drawn.constBits(), std::vector<char>(size_t(h), 0), std::vector<int>(size_t(h), w),
            std::vector<int>(size_t(h), -1), {}};
    for (int y = 0; y < h; ++y) {
        const std::optional<std::pair<int, int>> span = inkedSpan(ink.values + size_t(y) * size_t(w), w);
        if (!span) continue;
        ink.inkedRow[size_t(y)] = 1;
        ink.first[size_t(y)] = span->first;
        ink.last[size_t(y)] = span->second;
        ink.bounds |= QRect(span->first, y, span->second - span->first + 1, 1);
    }
    return ink;
}

void widenOutlineInto(QImage& to, QPoint offset, const Ink& ink, double pixelReach, int span, const QColor& colour) {
    const int w = ink.w;
    const int h = ink.h;
    // A pixel's ink tells how far inside the words' edge it lies (255: a whole pixel), so a pixel
    // d away from an inked one is covered as far as that edge, moved out by the reach, covers it:
    // its ink raised (or lowered) by how far the reach passes d. The lift only falls as |dx| grows
    // along a row, so the most any of the offsets up to |dx| = j gives is the lift of j applied to
    // the most ink within j along the row; those row maxima are made once per inked row and serve
    // every row offset. The offsets `dy` rows up and down give the same ink, so each widened row
    // is taken both ways.
    std::vector<int> lifts(size_t(span + 1) * size_t(span + 1));
    for (int rows = 0; rows <= span; ++rows)
        for (int j = 0; j <= span; ++j)
            lifts[size_t(rows) * size_t(span + 1) + size_t(j)] =
                int(std::lround(255 * (pixelReach - std::hypot(double(j), double(rows)))));
    const std::vector<quint8> widened = widenInk(ink.values, ink.inkedRow, w, h, span, lifts);
    QRgb shades[256];
    const QRgb solid = colour.rgba();
    for (int level = 0; level < 256; ++level) {
        const int a = level * qAlpha(solid) / 255;
        shades[level] = qRgba(qRed(solid) * a / 255, qGreen(solid) * a / 255, qBlue(solid) * a / 255, a);
    }
    // The outline is black or white, whose shades are the ink in the alpha, or in every channel.
    const quint32 perInk = solid == qRgba(0, 0, 0, 255)         ? 0x01000000u
                           : solid == qRgba(255, 255, 255, 255) ? 0x01010101u
                                                                : 0u;
    const int left = std::max(0, offset.x());
    const int count = std::min(to.width(), offset.x() + w) - left;
    if (count <= 0) return;
    for (int y = std::max(0, offset.y()); y < std::min(to.height(), offset.y() + h); ++y) {
        quint32* row = reinterpret_cast<quint32*>(to.scanLine(y)) + left;
        const quint8* from = widened.data() + size_t(y - offset.y()) * size_t(w) + (left - offset.x());
        if (perInk) multiplyRun(row, from, count, perInk);
        else
            for (int x = 0; x < count; ++x) row[x] = shades[from[x]];
    }
}

namespace {

// Qt's product of each channel of a premultiplied pixel and `a` / 255, as its text drawing
// takes it, so words put down from their ink give what drawing them gives.
quint32 byteMultiply(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// `colour` at each of `count` coverages over `to`: the colour times the coverage, plus what was
// there times what that leaves. Coverage 0 leaves a pixel as it was and full coverage of an opaque
// colour gives the colour, so no pixel needs a case of its own.
void blendWordsRun(quint32* __restrict to, const quint8* __restrict coverage, int count, QRgb colour) {
    int x = 0;
#if defined(__SSE2__)
    // Two pixels to a register, a channel to each 16-bit lane: the products stay under 2^16.
    const __m128i none = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i full = _mm_set1_epi16(0xff);
    const __m128i colours = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), none);
    const auto multiply = [half](__m128i values, __m128i by) {
        const __m128i t = _mm_mullo_epi16(values, by);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
    };
    const auto blend = [&](__m128i under, __m128i cover) {
        const __m128i words = multiply(colours, cover);
        const __m128i alphas = _mm_shufflehi_epi16(_mm_shufflelo_epi16(words, 0xff), 0xff);
        return _mm_add_epi16(words, multiply(under, _mm_sub_epi16(full, alphas)));
    };
    for (; x + 4 <= count; x += 4) {
        qint32 four;
        std::memcpy(&four, coverage + x, sizeof four);
        const __m128i covers = _mm_cvtsi32_si128(four);
        // Each coverage byte repeated for the four channels of its pixel.
        const __m128i spread = _mm_unpacklo_epi16(_mm_unpacklo_epi8(covers, covers), _mm_unpacklo_epi8(covers, covers));
        __m128i* out = reinterpret_cast<__m128i*>(to + x);
        const __m128i under = _mm_loadu_si128(out);
        const __m128i low = blend(_mm_unpacklo_epi8(under, none), _mm_unpacklo_epi8(spread, none));
        const __m128i high = blend(_mm_unpackhi_epi8(under, none), _mm_unpackhi_epi8(spread, none));
        _mm_storeu_si128(out, _mm_packus_epi16(low, high));
    }
#endif
    for (; x < count; ++x) {
        const quint32 s = byteMultiply(colour, coverage[x]);
        to[x] = s + byteMultiply(to[x], 255 - qAlpha(s));
    }
}

}  // namespace

void putWordsOver(QImage& picture, const Ink& ink, QPoint at, QRgb colour) {
    if (qAlpha(colour) == 0) return;
    for (int y = std::max(0, at.y()); y < std::min(picture.height(), at.y() + ink.h); ++y) {
        const int row = y - at.y();
        if (!ink.inkedRow[size_t(row)]) continue;
        const int left = std::max(0, at.x() + ink.first[size_t(row)]);
        const int right = std::min(picture.width(), at.x() + ink.last[size_t(row)] + 1);
        if (right <= left) continue;
        blendWordsRun(reinterpret_cast<quint32*>(picture.scanLine(y)) + left,
                      ink.values + size_t(row) * size_t(ink.w) + (left - at.x()), right - left, colour);
    }
}

}  // namespace velto::framePixels
