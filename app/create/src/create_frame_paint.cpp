#include "create/src/create_frame_paint.h"

#include <QCache>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTextLayout>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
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

// Each of `count` values of `row` as the mix of its two samples.
void stretchRow(quint32* __restrict to, const quint32* __restrict row, const Samples& along, int count) {
    const int* first = along.first.data();
    const int* second = along.second.data();
    const quint32* weight = along.weight.data();
    for (int x = 0; x < count; ++x) to[x] = row[first[x]] * (256 - weight[x]) + row[second[x]] * weight[x];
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

// The blurred shadow `alpha` (`w` × `h`) stretched smoothly over `target` (in device pixels) as
// black at `strength`: a picture on whole device pixels and its top left corner.
std::pair<QImage, QPoint> stretchedShadow(const std::vector<quint32>& alpha, int w, int h, const QRectF& target,
                                          double strength) {
    const QPoint corner(int(std::floor(target.left())), int(std::floor(target.top())));
    const QSize pixels(int(std::ceil(target.right())) - corner.x(), int(std::ceil(target.bottom())) - corner.y());
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return {};
    const int wide = pixels.width();
    const Samples across = samplesOf(corner.x(), wide, target.left(), target.width(), w);
    const Samples down = samplesOf(corner.y(), pixels.height(), target.top(), target.height(), h);
    const quint32 factor = quint32(std::lround(std::clamp(strength, 0.0, 1.0) * 256));
    // Each source row stretched once along, then the rows mixed down, which runs in vector
    // instructions.
    std::vector<quint32> stretched(size_t(h) * size_t(wide));
    for (int y = 0; y < h; ++y)
        stretchRow(stretched.data() + size_t(y) * size_t(wide), alpha.data() + size_t(y) * size_t(w), across, wide);
    for (int y = 0; y < pixels.height(); ++y)
        mixShadowRows(reinterpret_cast<quint32*>(out.scanLine(y)),
                      stretched.data() + size_t(down.first[size_t(y)]) * size_t(wide),
                      stretched.data() + size_t(down.second[size_t(y)]) * size_t(wide), wide, down.weight[size_t(y)],
                      factor);
    return {out, corner};
}

// The part of an overlay's outline or shadow that is pure arithmetic on pixels, taken off the
// painting thread: the words are drawn into `picture` first, `work` turns it into what is put
// down, and that is then drawn at `at` (in the canvas's coordinates). Each piece of work reads and
// writes only its own pictures, so the pixels do not depend on where or in which order it runs.
struct PixelWork {
    QImage picture;
    QPointF at;
    std::function<void(PixelWork&)> work;
    // When set, the result is copied straight into this still clear picture, whose pixels
    // `intoPixels` maps to, as part of the work: what drawing it there would give.
    QImage* into = nullptr;
    QTransform intoPixels;
};

// Copies `from` into `to` with its top left corner at `offset`, cut to `to`.
void copyInto(QImage& to, const QImage& from, QPoint offset) {
    const int left = std::max(0, offset.x());
    const int right = std::min(to.width(), offset.x() + from.width());
    if (right <= left) return;
    for (int y = std::max(0, offset.y()); y < std::min(to.height(), offset.y() + from.height()); ++y)
        std::memcpy(to.scanLine(y) + size_t(left) * 4, from.constScanLine(y - offset.y()) + size_t(left - offset.x()) * 4,
                    size_t(right - left) * 4);
}

// Black at 70 % under the words, a little lower and softened. When the shadow is made by
// arithmetic alone, it is left as work for later; otherwise it is painted now.
std::optional<PixelWork> paintShadow(QPainter& canvas, Paragraph& words, QPointF topLeft, double fontSize) {
    const double blur = 0.25 * fontSize;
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
    const QRectF target(topLeft + QPointF(-2 * blur, 0.06 * fontSize - 2 * blur), QSizeF(pixels) / ratio);
    const int radius = int(std::lround(blur * ratio));
    const QTransform device = canvas.deviceTransform();
    // On a canvas scaled evenly, the half-size shadow is stretched onto whole device pixels,
    // which costs a fraction of a smoothed scaled drawing.
    if (ratio < deviceRatio && device.type() <= QTransform::TxScale && device.m11() > 0 &&
        std::abs(device.m11() - device.m22()) <= 1e-9) {
        const QRectF onDevice = device.mapRect(target);
        const QTransform back = device.inverted();
        return PixelWork{shadow, {}, [radius, onDevice, back, scale = device.m11()](PixelWork& shade) {
                             const int w = shade.picture.width();
                             const int h = shade.picture.height();
                             std::vector<quint32> alpha = alphaValuesOf(shade.picture);
                             blurValues(alpha, w, h, radius);
                             auto [stretched, corner] = stretchedShadow(alpha, w, h, onDevice, 0.7);
                             stretched.setDevicePixelRatio(scale);
                             shade.picture = stretched;
                             shade.at = back.map(QPointF(corner));
                         }, nullptr, {}};
    }
    blurAlpha(shadow, radius);
    canvas.save();
    canvas.setOpacity(canvas.opacity() * 0.7);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.drawImage(target, shadow);
    canvas.restore();
    return std::nullopt;
}

// The alpha of each of `count` pixels; the result is nonzero when any is.
quint8 alphasOf(quint8* __restrict to, const quint32* __restrict from, int count) {
    quint8 any = 0;
    int x = 0;
    for (; x + 16 <= count; x += 16)
        for (int k = 0; k < 16; ++k) any |= to[x + k] = quint8(from[x + k] >> 24);
    for (; x < count; ++x) any |= to[x] = quint8(from[x] >> 24);
    return any;
}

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

// The widening of paintWidenedWords: each pixel the most ink any inked one within `span` gives it.
// `lifts` holds, for each row offset, the lift of each distance along the row.
std::vector<quint8> widenInk(const std::vector<quint8>& ink, const std::vector<char>& inkedRow, int w,
                                           int h, int span, const std::vector<int>& lifts) {
    std::vector<quint8> widened(ink.size(), 0);
    std::vector<quint8> nearest(size_t(span + 1) * size_t(w));
    std::vector<quint8> across(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        if (!inkedRow[size_t(y)]) continue;
        // Only the part of the row within the span of its ink: nothing reaches further.
        const quint8* row = ink.data() + size_t(y) * size_t(w);
        int first = 0;
        while (!row[first]) ++first;
        int last = w - 1;
        while (!row[last]) --last;
        const int from = std::max(0, first - span);
        const int n = std::min(w, last + 1 + span) - from;
        const quint8* source = row + from;
        std::copy(source, source + n, nearest.begin());
        for (int j = 1; j <= span; ++j) {
            quint8* to = nearest.data() + size_t(j) * size_t(w);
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
                const quint8* most = nearest.data() + size_t(j) * size_t(w);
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

// The widening itself: the black words drawn in `drawn` become their outline in `colour`.
void widenDrawn(QImage& drawn, double pixelReach, int span, const QColor& colour) {
    const int w = drawn.width();
    const int h = drawn.height();
    std::vector<quint8> ink(size_t(w) * size_t(h));
    std::vector<char> inkedRow(size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        inkedRow[size_t(y)] = alphasOf(ink.data() + size_t(y) * size_t(w),
                                        reinterpret_cast<const quint32*>(drawn.constScanLine(y)), w) != 0;
    }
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
    const std::vector<quint8> widened = widenInk(ink, inkedRow, w, h, span, lifts);
    QRgb shades[256];
    const QRgb solid = colour.rgba();
    for (int ink = 0; ink < 256; ++ink) {
        const int a = ink * qAlpha(solid) / 255;
        shades[ink] = qRgba(qRed(solid) * a / 255, qGreen(solid) * a / 255, qBlue(solid) * a / 255, a);
    }
    // The outline is black or white, whose shades are the ink in the alpha, or in every channel.
    const quint32 perInk = solid == qRgba(0, 0, 0, 255)         ? 0x01000000u
                           : solid == qRgba(255, 255, 255, 255) ? 0x01010101u
                                                                : 0u;
    for (int y = 0; y < h; ++y) {
        quint32* row = reinterpret_cast<quint32*>(drawn.scanLine(y));
        const quint8* from = widened.data() + size_t(y) * size_t(w);
        if (perInk) multiplyRun(row, from, w, perInk);
        else
            for (int x = 0; x < w; ++x) row[x] = shades[from[x]];
    }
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
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || std::abs(device.m11() - device.m22()) > 1e-9)
        return std::nullopt;
    const double scale = device.m11();
    const double pixelReach = reach * scale;
    const int span = int(std::ceil(pixelReach + 1));
    // Glyphs may stand a little outside their laid-out lines.
    const double spill = 0.25 * words.font().pixelSize() * scale + span + 2;
    const QRectF laid = device.mapRect(QRectF(topLeft, words.size())).adjusted(-spill, -spill, spill, spill);
    const QPoint corner(int(std::floor(laid.left())), int(std::floor(laid.top())));
    const QSize pixels(int(std::ceil(laid.right())) - corner.x(), int(std::ceil(laid.bottom())) - corner.y());
    if (pixels.isEmpty()) return PixelWork{};

    QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter inside(&drawn);
        inside.setRenderHints(canvas.renderHints());
        // Whole pixels apart from the canvas, so the glyphs fall on the same fractions of a pixel.
        inside.setTransform(device * QTransform::fromTranslate(-corner.x(), -corner.y()));
        words.draw(inside, topLeft, Qt::black);
    }
    drawn.setDevicePixelRatio(scale);
    return PixelWork{drawn, device.inverted().map(QPointF(corner)), [pixelReach, span, colour](PixelWork& widen) {
                         widenDrawn(widen.picture, pixelReach, span, colour);
                     }, nullptr, {}};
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

void doPixelWork(std::optional<PixelWork>& work) {
    if (!work || !work->work) return;
    work->work(*work);
    if (work->into) {
        const QPointF offset = work->intoPixels.map(work->at);
        copyInto(*work->into, work->picture, QPoint(int(std::lround(offset.x())), int(std::lround(offset.y()))));
        work->picture = QImage();
    }
}

void paintOverlayWords(QPainter& canvas, QSizeF size, const CreateOverlay& overlay, Paragraph& words) {
    std::optional<PixelWork> work = beginOverlayWords(canvas, size, overlay, words);
    doPixelWork(work);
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

// A see-through picture of `pixels`. Its memory comes cleared from the allocator, which for a
// picture this large is often fresh pages already cleared, so it is not filled a second time.
QImage clearPicture(QSize pixels) {
    const qsizetype bytesPerLine = qsizetype(pixels.width()) * 4;
    void* bytes = std::calloc(size_t(pixels.height()), size_t(bytesPerLine));
    if (!bytes) return {};
    return QImage(static_cast<uchar*>(bytes), pixels.width(), pixels.height(), bytesPerLine,
                  QImage::Format_ARGB32_Premultiplied, [](void* cleared) { std::free(cleared); }, bytes);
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

// Paints the overlays in order, each from its kept picture where the canvas allows, painting and
// keeping the missing pictures first. Their words are drawn here on the painting thread; the
// arithmetic of their outlines and shadows runs side by side on the thread pool in between.
void paintOverlays(QPainter& canvas, QSizeF size, const std::vector<const CreateOverlay*>& overlays) {
    struct Painting {
        const CreateOverlay* overlay = nullptr;
        std::optional<KeptPlace> place;
        QImage picture;
        bool making = false;
        bool finished = false;
        std::optional<PixelWork> work;
    };
    std::vector<Painting> paintings;
    paintings.reserve(overlays.size());
    const auto placeWords = [](QPainter& inside, const Painting& painting) {
        inside.translate(painting.place->part / painting.place->scale - painting.place->painted.topLeft());
    };
    for (const CreateOverlay* overlay : overlays) {
        Painting& painting = paintings.emplace_back();
        painting.overlay = overlay;
        painting.place = keptPlaceOf(canvas, size, *overlay);
        if (!painting.place) continue;
        KeptPlace& place = *painting.place;
        if (const QImage* kept = keptOverlays().object(place.key)) {
            painting.picture = *kept;
            continue;
        }
        const QSize pixels(int(std::ceil(place.painted.width() * place.scale)) + 2,
                           int(std::ceil(place.painted.height() * place.scale)) + 2);
        painting.picture = clearPicture(pixels);
        if (painting.picture.isNull()) {
            painting.place.reset();
            continue;
        }
        painting.picture.setDevicePixelRatio(place.scale);
        if (!place.words)
            place.words = std::make_unique<Paragraph>(overlay->text, createOverlayFontSize(size.height(), *overlay),
                                                      overlayWeight, overlayLineHeight, overlayWidth * size.width());
        painting.making = true;
        QPainter inside(&painting.picture);
        placeWords(inside, painting);
        painting.work = beginOverlayWords(inside, size, *overlay, *place.words);
        // Outlines and shadows paint nothing else before their words, so their picture is still
        // clear for the work's result.
        if (painting.work && painting.work->work && !isBox(*overlay)) {
            painting.work->into = &painting.picture;
            painting.work->intoPixels = inside.deviceTransform();
        }
        // Without work left, the words go on top at once.
        if (!painting.work || !painting.work->work) {
            finishOverlayWords(inside, size, *overlay, *place.words, painting.work);
            painting.finished = true;
        }
    }
    std::vector<std::optional<PixelWork>*> works;
    for (Painting& painting : paintings)
        if (painting.work && painting.work->work) works.push_back(&painting.work);
    if (works.size() > 1) QtConcurrent::blockingMap(works, [](std::optional<PixelWork>* work) { doPixelWork(*work); });
    else
        for (std::optional<PixelWork>* work : works) doPixelWork(*work);
    const QTransform back = canvas.deviceTransform().inverted();
    for (Painting& painting : paintings) {
        if (!painting.place) {
            paintOverlayNow(canvas, size, *painting.overlay);
            continue;
        }
        if (painting.making) {
            if (!painting.finished) {
                QPainter inside(&painting.picture);
                placeWords(inside, painting);
                finishOverlayWords(inside, size, *painting.overlay, *painting.place->words, painting.work);
            }
            const qsizetype kilobytes = std::max<qsizetype>(1, painting.picture.sizeInBytes() / 1024);
            keptOverlays().insert(painting.place->key, new QImage(painting.picture), kilobytes);
        }
        canvas.drawImage(back.map(painting.place->whole), painting.picture);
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
