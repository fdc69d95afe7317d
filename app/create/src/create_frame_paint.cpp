#include "create/src/create_frame_paint.h"

#include <QCache>
#include <QFont>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTextLayout>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velto {

namespace {

constexpr double minimumFontSize = 6;

// sRGB relative luminance (each channel linearised, then weighted).
double luminance(const QColor& colour) {
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

QColor argbColour(quint32 argb) { return QColor::fromRgba(argb); }

bool isBox(const CreateOverlay& overlay) { return !overlay.sticker && overlay.style == OverlayStyle::box; }
bool isOutline(const CreateOverlay& overlay) { return !overlay.sticker && overlay.style == OverlayStyle::outline; }
bool isShadow(const CreateOverlay& overlay) { return !overlay.sticker && overlay.style == OverlayStyle::shadow; }

// Words laid out as a centred paragraph at most `maxWidth` wide, each line `lineHeight` times
// the font size apart (the font's own line height when 0).
class Paragraph {
public:
    Paragraph(const QString& text, double fontSize, int weight, double lineHeight, double maxWidth)
        : layout_(text) {
        font_ = QGuiApplication::font();
        font_.setPixelSize(std::max(1, int(std::lround(fontSize))));
        font_.setWeight(QFont::Weight(weight));
        layout_.setFont(font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
        layout_.beginLayout();
        double y = 0;
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(maxWidth);
            const double step = lineHeight > 0 ? lineHeight * fontSize : line.height();
            line.setPosition(QPointF(0, y + (step - line.height()) / 2));
            lineTops_.push_back(y);
            y += step;
            lineStep_ = step;
            width_ = std::max(width_, line.naturalTextWidth());
        }
        layout_.endLayout();
        height_ = y;
        for (int i = 0; i < layout_.lineCount(); ++i) {
            QTextLine line = layout_.lineAt(i);
            line.setPosition(QPointF((width_ - line.naturalTextWidth()) / 2, line.position().y()));
        }
    }

    QSizeF size() const { return {width_, height_}; }
    const QFont& font() const { return font_; }

    void draw(QPainter& canvas, QPointF topLeft, const QColor& colour) {
        canvas.save();
        canvas.setPen(colour);
        layout_.draw(&canvas, topLeft);
        canvas.restore();
    }

    // Each line's own rectangle (its words' width, one line step high).
    std::vector<QRectF> lineRects(QPointF topLeft) const {
        std::vector<QRectF> rects;
        for (int i = 0; i < layout_.lineCount(); ++i) {
            const QTextLine line = layout_.lineAt(i);
            rects.emplace_back(topLeft.x() + line.position().x(), topLeft.y() + lineTops_[size_t(i)],
                               line.naturalTextWidth(), lineStep_);
        }
        return rects;
    }

    // The outlines of the words, line by line, as they are drawn from `topLeft`.
    QPainterPath outline(QPointF topLeft) const {
        QPainterPath path;
        for (int i = 0; i < layout_.lineCount(); ++i) {
            const QTextLine line = layout_.lineAt(i);
            const QString words = layout_.text().mid(line.textStart(), line.textLength());
            path.addText(topLeft + line.position() + QPointF(0, line.ascent()), font_, words);
        }
        return path;
    }

private:
    QTextLayout layout_;
    QFont font_;
    std::vector<double> lineTops_;
    double lineStep_ = 0;
    double width_ = 0;
    double height_ = 0;
};

// The words of an overlay: bold, 1.2 lines apart, at most 92 % of the frame wide.
constexpr int overlayWeight = 700;
constexpr double overlayLineHeight = 1.2;
constexpr double overlayWidth = 0.92;

Paragraph overlayParagraph(QSizeF size, const CreateOverlay& overlay) {
    return Paragraph(overlay.text, createOverlayFontSize(size.height(), overlay), overlayWeight, overlayLineHeight,
                     overlayWidth * size.width());
}

QPointF centredTopLeft(QPointF centre, QSizeF laidOut) {
    return centre - QPointF(laidOut.width() / 2, laidOut.height() / 2);
}

QRectF overlayRectOf(QSizeF size, const CreateOverlay& overlay, QSizeF laidOut) {
    const double margin = isBox(overlay) ? overlay.size * size.height() * 0.35 : 0;
    const QSizeF outer(laidOut.width() + 2 * margin, laidOut.height() + 2 * margin);
    return QRectF(centredTopLeft(QPointF(overlay.x * size.width(), overlay.y * size.height()), outer), outer);
}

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

// Blurs `alpha` (`w` × `h` values up to 255) in place with three box passes, which come close to
// a Gaussian of the given radius.
void blurValues(std::vector<quint32>& alpha, int w, int h, int radius) {
    if (radius < 1) return;
    const int box = std::max(1, radius / 3);
    const quint32 width = quint32(2 * box + 1);
    if (width <= 256) blurBoxes(alpha, w, h, box, NarrowDivide{quint32(((quint64(1) << 24) + width - 1) / width)});
    else blurBoxes(alpha, w, h, box, WideDivide{(quint64(1) << 32) / quint64(width) + 1});
}

std::vector<quint32> alphaValuesOf(const QImage& image) {
    const int w = image.width();
    std::vector<quint32> alpha(size_t(w) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        shiftRun(alpha.data() + size_t(y) * size_t(w), reinterpret_cast<const quint32*>(image.constScanLine(y)), w,
                 -24);
    return alpha;
}

// Blurs the alpha of a premultiplied single-colour image in place.
void blurAlpha(QImage& image, int radius) {
    if (radius < 1) return;
    std::vector<quint32> alpha = alphaValuesOf(image);
    blurValues(alpha, image.width(), image.height(), radius);
    for (int y = 0; y < image.height(); ++y)
        shiftRun(reinterpret_cast<quint32*>(image.scanLine(y)), alpha.data() + size_t(y) * size_t(image.width()),
                 image.width(), 24);
}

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

// A blurred shadow, `w` × `h` values up to 255, to be stretched smoothly over `target` (in
// device pixels).
struct BlurredShadow {
    std::vector<quint32> alpha;
    int w = 0;
    int h = 0;
    QRectF target;

    // The device pixels it reaches.
    QRect pixels() const {
        const QPoint corner(int(std::floor(target.left())), int(std::floor(target.top())));
        return QRect(corner, QPoint(int(std::ceil(target.right())) - 1, int(std::ceil(target.bottom())) - 1));
    }
};

constexpr double shadowStrength = 0.7;

// Writes the part of `shadow` that falls on `to`, whose top left pixel is `origin` in the
// shadow's device pixels, as black at `strength`, in place of what was there.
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

// The part of an overlay's outline or shadow that is pure arithmetic on pixels, taken off the
// painting thread: the words are drawn into `picture` first, `work` turns it into what is put
// down, and that is then drawn at `at` (in the canvas's coordinates). Each piece of work reads and
// writes only its own pictures, so the pixels do not depend on where or in which order it runs.
struct PixelWork {
    QImage picture;
    QPointF at;
    std::function<void(PixelWork&)> work;
};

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

// The alpha of words drawn into an alpha picture of lines exactly as wide as it, which of its
// rows hold any, from where to where along each, and the rectangle around it all.
struct Ink {
    int w = 0;
    int h = 0;
    QImage drawn;
    const quint8* values = nullptr;
    std::vector<char> inkedRow;
    std::vector<int> first;
    std::vector<int> last;
    QRect bounds;
};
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

// The widening itself: the words whose ink is `ink` become their outline in `colour`, written in
// place of what `to` holds where the ink's picture, with its top left corner at `offset`, falls
// on it.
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

// A see-through picture of `pixels`. Its memory comes cleared from the allocator, which for a
// picture this large is often fresh pages already cleared, so it is not filled a second time.
QImage clearPicture(QSize pixels) {
    const qsizetype bytesPerLine = qsizetype(pixels.width()) * 4;
    void* bytes = std::calloc(size_t(pixels.height()), size_t(bytesPerLine));
    if (!bytes) return {};
    return QImage(static_cast<uchar*>(bytes), pixels.width(), pixels.height(), bytesPerLine,
                  QImage::Format_ARGB32_Premultiplied, [](void* cleared) { std::free(cleared); }, bytes);
}

// Cleared alpha pictures for the words of new overlays. Each frame needs dozens of them for a
// moment, so their memory is used again: the thread that lets go of a picture clears it, and the
// painting thread then neither clears memory nor waits for fresh pages.
class ClearAlphaPictures {
public:
    // A picture of `pixels` whose width is a whole number of 32-bit words.
    static QImage take(QSize pixels) {
        static ClearAlphaPictures pictures;
        const size_t used = size_t(pixels.width()) * size_t(pixels.height());
        Memory* memory = pictures.reuse(used);
        if (!memory) {
            // Rounded up, so that memory serves pictures of about the same size.
            const size_t capacity = (used + granule - 1) / granule * granule;
            void* bytes = std::calloc(1, capacity);
            if (!bytes) return {};
            memory = new Memory{&pictures, static_cast<quint8*>(bytes), capacity, 0};
        }
        memory->used = used;
        return QImage(memory->bytes, pixels.width(), pixels.height(), pixels.width(), QImage::Format_Alpha8,
                      handBack, memory);
    }

    ~ClearAlphaPictures() {
        for (Memory* memory : free_) {
            std::free(memory->bytes);
            delete memory;
        }
    }

private:
    static constexpr size_t granule = 16 * 1024;
    static constexpr size_t mostKept = 16 * 1024 * 1024;
    struct Memory {
        ClearAlphaPictures* owner;
        quint8* bytes;
        size_t capacity;
        size_t used;
    };

    // Memory of at least `used` bytes, and not much more.
    Memory* reuse(size_t used) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto fits = std::find_if(free_.begin(), free_.end(), [used](const Memory* memory) {
            return memory->capacity >= used && memory->capacity <= 2 * used + granule;
        });
        if (fits == free_.end()) return nullptr;
        Memory* memory = *fits;
        *fits = free_.back();
        free_.pop_back();
        kept_ -= memory->capacity;
        return memory;
    }

    static void handBack(void* given) {
        auto* memory = static_cast<Memory*>(given);
        std::memset(memory->bytes, 0, memory->used);
        ClearAlphaPictures& owner = *memory->owner;
        {
            const std::lock_guard<std::mutex> lock(owner.mutex_);
            if (owner.kept_ + memory->capacity <= mostKept) {
                owner.kept_ += memory->capacity;
                owner.free_.push_back(memory);
                return;
            }
        }
        std::free(memory->bytes);
        delete memory;
    }

    std::mutex mutex_;
    std::vector<Memory*> free_;
    size_t kept_ = 0;
};

// Words drawn in black on whole device pixels, and the device pixel of their picture's corner.
struct DrawnWords {
    QImage drawn;
    QPoint corner;
};

bool evenlyScaled(const QTransform& device) {
    return device.type() <= QTransform::TxScale && device.m11() > 0 && std::abs(device.m11() - device.m22()) <= 1e-9;
}

// The words as a canvas with the evenly scaled `device` transform would draw them, as the alpha
// of a clear picture of their own with `spill` device pixels of room around their lines. Whole pixels
// apart from the canvas, so the glyphs fall on the same fractions of a pixel. None when there is
// no memory for it; a null picture when the words take no room.
std::optional<DrawnWords> drawWords(const QTransform& device, QPainter::RenderHints hints, Paragraph& words,
                                    QPointF topLeft, double spill) {
    const QRectF laid = device.mapRect(QRectF(topLeft, words.size())).adjusted(-spill, -spill, spill, spill);
    DrawnWords drawn{{}, QPoint(int(std::floor(laid.left())), int(std::floor(laid.top())))};
    // Lines of whole 32-bit words with nothing after them, so that the alpha is one run of bytes.
    const QSize pixels((int(std::ceil(laid.right())) - drawn.corner.x() + 3) / 4 * 4,
                       int(std::ceil(laid.bottom())) - drawn.corner.y());
    if (pixels.isEmpty()) return drawn;
    // Only their alpha is used: a quarter of the memory to clear and read.
    drawn.drawn = ClearAlphaPictures::take(pixels);
    if (drawn.drawn.isNull()) return std::nullopt;
    QPainter inside(&drawn.drawn);
    inside.setRenderHints(hints);
    inside.setTransform(device * QTransform::fromTranslate(-drawn.corner.x(), -drawn.corner.y()));
    words.draw(inside, topLeft, Qt::black);
    return drawn;
}

// Glyphs may stand a little outside their laid-out lines: this many device pixels.
double glyphSpill(const Paragraph& words, double scale) { return 0.25 * words.font().pixelSize() * scale + 2; }

// The shadow of words from their ink drawn at `at`: `drop` pixels lower and blurred by `blur`
// pixels, still to be put down. Once it is soft enough it is made from the ink at half
// resolution, which loses nothing and costs a quarter.
BlurredShadow shadowOf(const Ink& ink, QPoint at, double blur, double drop) {
    const int shift = blur >= 4 ? 1 : 0;
    const int step = 1 << shift;
    // Room for the blur to spread beyond the ink, in whole steps so that the ink's pixels pair up.
    const int margin = step * (int(std::ceil(blur / step)) + 1);
    const int w = (ink.w + 2 * margin + step - 1) / step;
    const int h = (ink.h + 2 * margin + step - 1) / step;
    std::vector<quint32> alpha(size_t(w) * size_t(h), 0);
    for (int y = 0; y < ink.h; ++y) {
        if (!ink.inkedRow[size_t(y)]) continue;
        quint32* sums = alpha.data() + size_t((y + margin) >> shift) * size_t(w) + size_t(margin >> shift);
        const quint8* row = ink.values + size_t(y) * size_t(ink.w);
        const int first = ink.first[size_t(y)] >> shift;
        const int last = ink.last[size_t(y)] >> shift;
        // In pairs at half resolution, which the picture's even width always completes.
        if (shift)
            for (int x = first; x <= last; ++x) sums[x] += quint32(row[2 * x]) + row[2 * x + 1];
        else
            for (int x = first; x <= last; ++x) sums[x] += row[x];
    }
    if (shift)
        for (quint32& value : alpha) value = (value + 2) >> 2;
    blurValues(alpha, w, h, int(std::lround(blur / step)));
    return {std::move(alpha), w, h, QRectF(at.x() - margin, at.y() - margin + drop, w * step, h * step)};
}

// Black at 70 % under the words, a little lower and softened. On a canvas scaled evenly the
// words are drawn here and the shadow is made from their ink by arithmetic alone, left as work
// for later; otherwise it is painted now.
std::optional<PixelWork> paintShadow(QPainter& canvas, Paragraph& words, QPointF topLeft, double fontSize) {
    const double blur = 0.25 * fontSize;
    const QTransform device = canvas.deviceTransform();
    if (evenlyScaled(device)) {
        const double scale = device.m11();
        const std::optional<DrawnWords> drawn =
            drawWords(device, canvas.renderHints(), words, topLeft, glyphSpill(words, scale));
        if (drawn && drawn->drawn.isNull()) return std::nullopt;
        if (drawn)
            return PixelWork{drawn->drawn, {}, [corner = drawn->corner, blur = blur * scale, drop = 0.06 * fontSize * scale,
                                                back = device.inverted(), scale](PixelWork& shade) {
                                 const BlurredShadow shadow = shadowOf(inkOf(shade.picture), corner, blur, drop);
                                 const QRect pixels = shadow.pixels();
                                 shade.picture = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
                                 if (shade.picture.isNull()) return;
                                 stretchShadowInto(shade.picture, pixels.topLeft(), shadow, shadowStrength);
                                 shade.picture.setDevicePixelRatio(scale);
                                 shade.at = back.map(QPointF(pixels.topLeft()));
                             }};
    }
    // A soft shadow loses nothing at half resolution, and its blur then costs a quarter.
    const double deviceRatio = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
    const double ratio = deviceRatio * (blur * deviceRatio >= 4 ? 0.5 : 1.0);
    const QSizeF laidOut = words.size();
    const QSize pixels((QSizeF(laidOut.width() + 4 * blur, laidOut.height() + 4 * blur) * ratio).toSize());
    if (pixels.isEmpty()) return std::nullopt;
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter inside(&shadow);
        inside.scale(ratio, ratio);
        words.draw(inside, QPointF(2 * blur, 2 * blur), Qt::black);
    }
    blurAlpha(shadow, int(std::lround(blur * ratio)));
    canvas.save();
    canvas.setOpacity(canvas.opacity() * shadowStrength);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.drawImage(QRectF(topLeft + QPointF(-2 * blur, 0.06 * fontSize - 2 * blur), QSizeF(pixels) / ratio), shadow);
    canvas.restore();
    return std::nullopt;
}

// The words' outline as their own drawn pixels widened by `reach` in every direction, which is
// what a round-joined stroke of twice that width around their glyphs gives, at a fraction of
// the cost of stroking and filling the glyph paths. The words are drawn once, in device pixels,
// and each pixel takes the ink its inked neighbours within the reach give it.
// The words are drawn here; the widening is left as work. None on a turned or unevenly scaled
// canvas, where only the stroke gives the same result.
std::optional<PixelWork> widenedWords(QPainter& canvas, Paragraph& words, QPointF topLeft, double reach,
                                      const QColor& colour) {
    const QTransform device = canvas.deviceTransform();
    if (!evenlyScaled(device)) return std::nullopt;
    const double scale = device.m11();
    const double pixelReach = reach * scale;
    const int span = int(std::ceil(pixelReach + 1));
    std::optional<DrawnWords> drawn =
        drawWords(device, canvas.renderHints(), words, topLeft, glyphSpill(words, scale) + span);
    if (!drawn) return std::nullopt;
    if (drawn->drawn.isNull()) return PixelWork{};
    return PixelWork{drawn->drawn, device.inverted().map(QPointF(drawn->corner)),
                     [pixelReach, span, colour, scale](PixelWork& widen) {
                         const Ink ink = inkOf(widen.picture);
                         widen.picture = QImage(ink.w, ink.h, QImage::Format_ARGB32_Premultiplied);
                         if (widen.picture.isNull()) return;
                         widenOutlineInto(widen.picture, QPoint(), ink, pixelReach, span, colour);
                         widen.picture.setDevicePixelRatio(scale);
                     }};
}

void paintTextScreen(QPainter& canvas, QSizeF size, const CreateClip& clip) {
    canvas.fillRect(QRectF(QPointF(), size), argbColour(clip.background));
    if (clip.text.trimmed().isEmpty()) return;
    Paragraph words(clip.text, clip.textSize * size.width(), clip.bold ? 700 : 400, 1.25, 0.86 * size.width());
    words.draw(canvas, centredTopLeft(QPointF(size.width() / 2, size.height() / 2), words.size()),
               argbColour(clip.textColour));
}

void paintPicture(QPainter& canvas, QSizeF size, const CreateClip& clip, const std::optional<QImage>& picture) {
    canvas.fillRect(QRectF(QPointF(), size), Qt::black);
    if (!picture || picture->isNull()) return;
    const CreatePictureFit fit = createPictureFit(picture->size(), size, clip.fill);
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.drawImage(fit.target, *picture, fit.source);
    canvas.restore();
}

void paintCaption(QPainter& canvas, QSizeF size, const TimedWords& caption) {
    const QString words = caption.text().trimmed();
    if (words.isEmpty()) return;
    Paragraph lines(words, 0.032 * size.height(), 600, 0, 0.9 * size.width());
    const QPointF topLeft = centredTopLeft(QPointF(size.width() / 2, 0.86 * size.height()), lines.size());
    for (const QRectF& line : lines.lineRects(topLeft)) canvas.fillRect(line, QColor(0, 0, 0, 153));
    lines.draw(canvas, topLeft, Qt::white);
}

// Paints the overlay with its words already laid out, up to its words: the box, and the outline
// or shadow, whose arithmetic may be left as work. finishOverlayWords puts that down and the
// words on top.
std::optional<PixelWork> beginOverlayWords(QPainter& canvas, QSizeF size, const CreateOverlay& overlay,
                                           Paragraph& words) {
    const QRectF rect = overlayRectOf(size, overlay, words.size());
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    if (isBox(overlay)) {
        const double radius = overlay.size * size.height() * 0.3;
        QPainterPath box;
        box.addRoundedRect(rect, radius, radius);
        canvas.fillPath(box, argbColour(overlay.colour));
    }
    const QPointF topLeft = centredTopLeft(rect.center(), words.size());
    const double fontSize = createOverlayFontSize(size.height(), overlay);
    std::optional<PixelWork> work;
    if (isOutline(overlay)) {
        const QColor edge = createContrastColour(overlay.colour);
        work = widenedWords(canvas, words, topLeft, 0.06 * fontSize, edge);
        if (!work) {
            QPainterPathStroker stroker;
            stroker.setWidth(0.12 * fontSize);
            stroker.setJoinStyle(Qt::RoundJoin);
            stroker.setCapStyle(Qt::RoundCap);
            canvas.fillPath(stroker.createStroke(words.outline(topLeft)), edge);
        }
    }
    if (isShadow(overlay)) work = paintShadow(canvas, words, topLeft, fontSize);
    canvas.restore();
    return work;
}

void finishOverlayWords(QPainter& canvas, QSizeF size, const CreateOverlay& overlay, Paragraph& words,
                        const std::optional<PixelWork>& work) {
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    if (work && !work->picture.isNull()) canvas.drawImage(work->at, work->picture);
    const QPointF topLeft = centredTopLeft(overlayRectOf(size, overlay, words.size()).center(), words.size());
    words.draw(canvas, topLeft, isBox(overlay) ? createContrastColour(overlay.colour) : argbColour(overlay.colour));
    canvas.restore();
}

void paintOverlayWords(QPainter& canvas, QSizeF size, const CreateOverlay& overlay, Paragraph& words) {
    std::optional<PixelWork> work = beginOverlayWords(canvas, size, overlay, words);
    if (work && work->work) work->work(*work);
    finishOverlayWords(canvas, size, overlay, words, work);
}

void paintOverlayNow(QPainter& canvas, QSizeF size, const CreateOverlay& overlay) {
    Paragraph words = overlayParagraph(size, overlay);
    paintOverlayWords(canvas, size, overlay, words);
}

// Painted overlays, kept so that a frame painted again (a drag, a tick of the quick look, the
// next made picture) puts each unchanged overlay down as one picture instead of laying out,
// stroking and blurring its words again. An overlay is drawn the same wherever it stands, so a
// kept one is found by everything but its place, and by where it falls within a device pixel
// (in quarters). Each thread keeps its own, since frames are also made on workers.
constexpr int keptOverlaysKilobytes = 32 * 1024;
constexpr double pixelSteps = 4;

QCache<QString, QImage>& keptOverlays() {
    thread_local QCache<QString, QImage> kept(keptOverlaysKilobytes);
    return kept;
}

QCache<QString, QRectF>& keptPlaces() {
    thread_local QCache<QString, QRectF> kept(4096);
    return kept;
}

// The rectangle an overlay can paint into: its own, with room for glyphs standing a little
// outside their laid-out lines, the outline, the shadow's offset and blur, and the edge's
// smoothing. A box keeps its words inside its margin; a sticker's picture may stand further out.
QRectF paintedRectOf(QSizeF size, const CreateOverlay& overlay, const QRectF& rect) {
    const double fontSize = createOverlayFontSize(size.height(), overlay);
    const double glyphs = 0.25 * fontSize;
    double reach = 0.6 * fontSize;
    if (isOutline(overlay)) reach = glyphs + 0.06 * fontSize;
    else if (isBox(overlay)) reach = std::max(0.0, glyphs - overlay.size * size.height() * 0.35);
    reach += 2;
    return rect.adjusted(-reach, -reach, reach, reach);
}

// Where an overlay's kept picture goes on the canvas and what it is kept by. None when the canvas
// is turned, scaled unevenly, see-through or blending otherwise, where only painting the overlay
// directly gives the same result.
struct KeptPlace {
    QString key;
    QRectF painted;  // the rectangle the overlay can paint into
    QPointF whole;   // the device pixel the picture starts at
    QPointF part;    // and how far into it the painted rectangle starts
    double scale = 1;
    std::unique_ptr<Paragraph> words;  // when they had to be laid out for the place
};

std::optional<KeptPlace> keptPlaceOf(QPainter& canvas, QSizeF size, const CreateOverlay& overlay) {
    const QTransform device = canvas.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || std::abs(device.m11() - device.m22()) > 1e-9 ||
        canvas.opacity() < 1 || canvas.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    KeptPlace place;
    place.scale = device.m11();
    const QString look = QStringList{overlay.text, QString::number(overlay.sticker), QString::number(overlay.colour),
                                     QString::number(int(overlay.style)), QString::number(overlay.size, 'g', 17),
                                     QString::number(size.width(), 'g', 17), QString::number(size.height(), 'g', 17),
                                     QGuiApplication::font().key()}
                             .join(QChar(0x1F));
    // Where the painted rectangle lies from the overlay's centre: laying the words out again
    // would cost more than putting the kept picture down.
    const QPointF centre(overlay.x * size.width(), overlay.y * size.height());
    QRectF* around = keptPlaces().object(look);
    if (!around) {
        place.words = std::make_unique<Paragraph>(overlay.text, createOverlayFontSize(size.height(), overlay),
                                                  overlayWeight, overlayLineHeight, overlayWidth * size.width());
        const QRectF rect = overlayRectOf(size, overlay, place.words->size());
        keptPlaces().insert(look, new QRectF(paintedRectOf(size, overlay, rect).translated(-centre)));
        around = keptPlaces().object(look);
    }
    place.painted = around->translated(centre);
    const QPointF corner = device.map(place.painted.topLeft());
    place.whole = QPointF(std::floor(corner.x()), std::floor(corner.y()));
    place.part = QPointF(std::round((corner.x() - place.whole.x()) * pixelSteps) / pixelSteps,
                         std::round((corner.y() - place.whole.y()) * pixelSteps) / pixelSteps);
    place.key = look + QChar(0x1F) + QString::number(place.scale, 'g', 17) + QChar(0x1F) +
                QString::number(place.part.x()) + QChar(0x1F) + QString::number(place.part.y());
    return place;
}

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

// Words in the premultiplied `colour` over `picture`, from their ink drawn at `at` in its pixels.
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

// The part of a made picture that holds anything, with where it lies in the picture as its
// offset(): the rest puts nothing down, and a kept overlay then costs less to put down and to
// keep. The picture itself when nearly all of it is inked, or none of it.
QImage inkedPartOf(const QImage& picture) {
    const int w = picture.width();
    int left = w;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const quint32* row = reinterpret_cast<const quint32*>(picture.constScanLine(y));
        int first = 0;
        while (first < w && !row[first]) ++first;
        if (first == w) continue;
        int last = w - 1;
        while (!row[last]) --last;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    const QRect inked(left, top, right - left + 1, bottom - top + 1);
    if (top < 0 || qint64(inked.width()) * inked.height() > qint64(w) * picture.height() * 9 / 10) return picture;
    QImage part = picture.copy(inked);
    part.setOffset(inked.topLeft());
    return part;
}

// An overlay's kept picture, made off the painting thread. Its words are drawn once, in black,
// on the painting thread, and their ink gives the outline or the shadow and the coloured words
// on top; a box is filled here as well.
struct KeptMaking {
    const CreateOverlay* overlay = nullptr;
    QSize pixels;
    double scale = 1;
    QPointF shift;  // the picture's painter moves by this, in logical pixels
    double fontSize = 0;
    QRectF box;
    double boxRadius = 0;
    QImage drawn;    // the black words
    QPoint drawnAt;  // in the picture's pixels
};

std::optional<KeptMaking> prepareKeptPicture(QSizeF size, const CreateOverlay& overlay, Paragraph& words,
                                             const KeptPlace& place, QSize pixels) {
    KeptMaking making{&overlay, pixels, place.scale, place.part / place.scale - place.painted.topLeft(),
                      createOverlayFontSize(size.height(), overlay), overlayRectOf(size, overlay, words.size()),
                      overlay.size * size.height() * 0.3, {}, {}};
    const QPointF topLeft = centredTopLeft(making.box.center(), words.size());
    const QTransform toPixels = QTransform::fromTranslate(making.shift.x(), making.shift.y()) *
                                QTransform::fromScale(place.scale, place.scale);
    double spill = glyphSpill(words, place.scale);
    if (isOutline(overlay)) spill += std::ceil(0.06 * making.fontSize * place.scale + 1);
    std::optional<DrawnWords> drawn = drawWords(toPixels, QPainter::Antialiasing, words, topLeft, spill);
    if (!drawn) return std::nullopt;
    making.drawn = drawn->drawn;
    making.drawnAt = drawn->corner;
    return making;
}

// The picture holds only the part of the overlay's rectangle that its box, outline, shadow and
// words reach, and where that lies in the rectangle as its offset(): the rest would put nothing
// down, and a kept overlay then costs less to put down and to keep.
QImage makeKeptPicture(KeptMaking& making) {
    const CreateOverlay& overlay = *making.overlay;
    const QTransform toPixels = QTransform::fromTranslate(making.shift.x(), making.shift.y()) *
                                QTransform::fromScale(making.scale, making.scale);
    QRect reached;
    // A box's smoothed edge reaches into the pixels around it.
    if (isBox(overlay)) reached = toPixels.mapRect(making.box).toAlignedRect().adjusted(-1, -1, 1, 1);
    const Ink ink = making.drawn.isNull() ? Ink{} : inkOf(making.drawn);
    const double fontPixels = making.fontSize * making.scale;
    const double reach = 0.06 * fontPixels;
    const int span = int(std::ceil(reach + 1));
    BlurredShadow shadow;
    if (!ink.bounds.isEmpty()) {
        const QRect words = ink.bounds.translated(making.drawnAt);
        reached |= isOutline(overlay) ? words.adjusted(-span, -span, span, span) : words;
        if (isShadow(overlay)) {
            shadow = shadowOf(ink, making.drawnAt, 0.25 * fontPixels, 0.06 * fontPixels);
            reached |= shadow.pixels();
        }
    }
    reached &= QRect(QPoint(), making.pixels);
    if (reached.isEmpty()) reached = QRect(0, 0, 1, 1);
    // A shadow or an outline is written in place of every pixel of its rectangle, so a picture
    // within it need not be cleared first.
    QRect written;
    if (!ink.bounds.isEmpty() && isShadow(overlay)) written = shadow.pixels();
    if (!ink.bounds.isEmpty() && isOutline(overlay)) written = QRect(making.drawnAt, QSize(ink.w, ink.h));
    QImage picture = written.contains(reached) ? QImage(reached.size(), QImage::Format_ARGB32_Premultiplied)
                                               : clearPicture(reached.size());
    if (picture.isNull()) return picture;
    picture.setDevicePixelRatio(making.scale);
    picture.setOffset(reached.topLeft());
    const QPoint origin = reached.topLeft();
    if (isBox(overlay)) {
        QPainter inside(&picture);
        inside.translate(making.shift - QPointF(origin) / making.scale);
        inside.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(making.box, making.boxRadius, making.boxRadius);
        inside.fillPath(box, argbColour(overlay.colour));
    }
    if (ink.bounds.isEmpty()) return picture;
    if (isOutline(overlay)) {
        widenOutlineInto(picture, making.drawnAt - origin, ink, reach, span, createContrastColour(overlay.colour));
    }
    if (isShadow(overlay)) stretchShadowInto(picture, origin, shadow, shadowStrength);
    making.drawn = QImage();
    const QColor words = isBox(overlay) ? createContrastColour(overlay.colour) : argbColour(overlay.colour);
    putWordsOver(picture, ink, making.drawnAt - origin, qPremultiply(words.rgba()));
    return picture;
}

// A picture to put down with its top left corner on a device pixel.
struct PutDown {
    const QImage* picture;
    QPoint at;
};

// The image under the canvas when pictures can be put down on its pixels directly: the canvas
// draws into it at once, and nothing clips it or shares its pixels.
QImage* directImageOf(QPainter& canvas) {
    QPaintDevice* device = canvas.device();
    if (!device || device->devType() != QInternal::Image || canvas.hasClipping() || !canvas.paintEngine() ||
        canvas.paintEngine()->type() != QPaintEngine::Raster)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    return image->isDetached() ? image : nullptr;
}

// Puts the pictures down in order on `target`, cut into bands of rows that are put down side by
// side on the thread pool once there is enough to put down. Each pixel is blended the same
// whichever band it falls in.
void putDownInBands(QImage& target, const std::vector<PutDown>& pictures) {
    constexpr qint64 pixelsPerBand = 256 * 1024;
    constexpr int mostBands = 8;
    qint64 pixels = 0;
    for (const PutDown& put : pictures) pixels += qint64(put.picture->width()) * put.picture->height();
    const int rows = target.height();
    const int bands = int(std::clamp<qint64>(std::min<qint64>(pixels / pixelsPerBand, rows / 32), 1,
                                             std::min(mostBands, QThreadPool::globalInstance()->maxThreadCount())));
    uchar* bits = target.bits();
    const auto putBand = [&](int band) {
        const int top = rows * band / bands;
        const int bottom = rows * (band + 1) / bands;
        QImage rowsOf(bits + qsizetype(top) * target.bytesPerLine(), target.width(), bottom - top,
                      target.bytesPerLine(), target.format());
        QPainter inside(&rowsOf);
        for (const PutDown& put : pictures) {
            const QRect on = QRect(put.at, put.picture->size()) & QRect(0, top, target.width(), bottom - top);
            if (on.isEmpty()) continue;
            inside.drawImage(QRectF(on.translated(0, -top)), *put.picture, QRectF(on.translated(-put.at)));
        }
    };
    if (bands == 1) {
        putBand(0);
        return;
    }
    std::vector<int> all(static_cast<size_t>(bands));
    std::iota(all.begin(), all.end(), 0);
    QtConcurrent::blockingMap(all, putBand);
}

// Paints the overlays in order, each from its kept picture where the canvas allows, making and
// keeping the missing pictures first: their words are drawn here on the painting thread, and the
// rest of each picture is made on the thread pool meanwhile.
void paintOverlays(QPainter& canvas, QSizeF size, const std::vector<const CreateOverlay*>& overlays) {
    struct Painting {
        const CreateOverlay* overlay = nullptr;
        std::optional<KeptPlace> place;
        QImage picture;
        bool fresh = false;  // made for this frame, to keep
        std::optional<KeptMaking> making;
        QFuture<void> made;
    };
    // Sized once: the pool's work refers to its paintings.
    std::vector<Painting> paintings(overlays.size());
    for (size_t i = 0; i < overlays.size(); ++i) {
        Painting& painting = paintings[i];
        const CreateOverlay& overlay = *overlays[i];
        painting.overlay = &overlay;
        painting.place = keptPlaceOf(canvas, size, overlay);
        if (!painting.place) continue;
        KeptPlace& place = *painting.place;
        if (const QImage* kept = keptOverlays().object(place.key)) {
            painting.picture = *kept;
            continue;
        }
        const QSize pixels(int(std::ceil(place.painted.width() * place.scale)) + 2,
                           int(std::ceil(place.painted.height() * place.scale)) + 2);
        if (!place.words)
            place.words = std::make_unique<Paragraph>(overlay.text, createOverlayFontSize(size.height(), overlay),
                                                      overlayWeight, overlayLineHeight, overlayWidth * size.width());
        painting.fresh = true;
        if (!overlay.sticker) {
            painting.making = prepareKeptPicture(size, overlay, *place.words, place, pixels);
            if (painting.making)
                painting.made = QtConcurrent::run([&painting] { painting.picture = makeKeptPicture(*painting.making); });
            continue;
        }
        // Emoji keep their own colours, so a sticker is drawn whole here.
        painting.picture = clearPicture(pixels);
        if (painting.picture.isNull()) continue;
        painting.picture.setDevicePixelRatio(place.scale);
        QPainter inside(&painting.picture);
        inside.translate(place.part / place.scale - place.painted.topLeft());
        paintOverlayWords(inside, size, overlay, *place.words);
        inside.end();
        painting.picture = inkedPartOf(painting.picture);
    }
    bool allPutDown = true;
    for (Painting& painting : paintings) {
        painting.made.waitForFinished();
        // One whose picture could not be made is painted directly.
        if (painting.place && painting.picture.isNull()) painting.place.reset();
        allPutDown = allPutDown && painting.place;
        if (!painting.fresh || !painting.place) continue;
        const qsizetype kilobytes = std::max<qsizetype>(1, painting.picture.sizeInBytes() / 1024);
        keptOverlays().insert(painting.place->key, new QImage(painting.picture), kilobytes);
    }
    if (QImage* target = directImageOf(canvas); target && allPutDown) {
        std::vector<PutDown> pictures;
        pictures.reserve(paintings.size());
        for (const Painting& painting : paintings)
            pictures.push_back({&painting.picture, painting.place->whole.toPoint() + painting.picture.offset()});
        putDownInBands(*target, pictures);
        return;
    }
    const QTransform back = canvas.deviceTransform().inverted();
    for (Painting& painting : paintings) {
        if (painting.place)
            canvas.drawImage(back.map(painting.place->whole + QPointF(painting.picture.offset())), painting.picture);
        else paintOverlayNow(canvas, size, *painting.overlay);
    }
}

}  // namespace

double createOverlayFontSize(double height, const CreateOverlay& overlay) {
    return std::max(minimumFontSize, overlay.size * height);
}

QColor createContrastColour(quint32 argb) {
    return luminance(argbColour(argb)) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

CreatePictureFit createPictureFit(QSizeF picture, QSizeF frame, bool fill) {
    if (picture.isEmpty() || frame.isEmpty()) return {};
    const double across = frame.width() / picture.width();
    const double down = frame.height() / picture.height();
    const double scale = fill ? std::max(across, down) : std::min(across, down);
    // Covering: the part of the picture that the frame shows. Lying inside: all of it.
    const QSizeF used = fill ? QSizeF(frame.width() / scale, frame.height() / scale) : picture;
    const QSizeF shown = used * scale;
    const QRectF source(QPointF((picture.width() - used.width()) / 2, (picture.height() - used.height()) / 2), used);
    const QRectF target(QPointF((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2), shown);
    return {source, target};
}

void forgetKeptCreateOverlays() {
    keptOverlays().clear();
    keptPlaces().clear();
}

QRectF createOverlayRect(QSizeF size, const CreateOverlay& overlay) {
    return overlayRectOf(size, overlay, overlayParagraph(size, overlay).size());
}

void paintCreateOverlay(QPainter& canvas, QSizeF size, const CreateOverlay& overlay) {
    if (overlay.text.trimmed().isEmpty()) return;
    paintOverlays(canvas, size, {&overlay});
}

void paintCreateFrame(QPainter& canvas, QSizeF size, const std::optional<TimedWords>& caption,
                      const std::optional<CreateClip>& clip, const std::vector<CreateOverlay>& overlays,
                      const std::optional<QImage>& picture) {
    if (clip) {
        if (clip->kind == ClipKind::text) paintTextScreen(canvas, size, *clip);
        else paintPicture(canvas, size, *clip, picture);
    }
    std::vector<const CreateOverlay*> shown;
    for (const CreateOverlay& overlay : overlays)
        if (!overlay.text.trimmed().isEmpty()) shown.push_back(&overlay);
    paintOverlays(canvas, size, shown);
    if (caption) paintCaption(canvas, size, *caption);
}

}  // namespace velto
