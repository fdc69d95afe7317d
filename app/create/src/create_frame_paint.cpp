#include "create/src/create_frame_paint.h"

#include "create/src/create_clear_pictures.h"
#include "create/src/create_frame_pixels.h"
#include "create/src/create_frame_put_down.h"
#include "create/src/create_paragraph.h"

#include <QCache>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace velto {

namespace {

using framePixels::blurAlpha;
using framePixels::BlurredShadow;
using framePixels::blurValues;
using framePixels::directImageOf;
using framePixels::Ink;
using framePixels::inkedPartOf;
using framePixels::inkOf;
using framePixels::PutDown;
using framePixels::putDownInBands;
using framePixels::putWordsOver;
using framePixels::stretchShadowInto;
using framePixels::widenOutlineInto;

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

// The words of an overlay: bold, 1.2 lines apart, at most 92 % of the frame wide.
constexpr int overlayWeight = 700;
constexpr double overlayLineHeight = 1.2;
constexpr double overlayWidth = 0.92;

CreateParagraph overlayParagraph(QSizeF size, const CreateOverlay& overlay) {
    return CreateParagraph(overlay.text, createOverlayFontSize(size.height(), overlay), overlayWeight, overlayLineHeight,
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

constexpr double shadowStrength = 0.7;

// The part of an overlay's outline or shadow that is pure arithmetic on pixels, taken off the
// painting thread: the words are drawn into `picture` first, `work` turns it into what is put
// down, and that is then drawn at `at` (in the canvas's coordinates). Each piece of work reads and
// writes only its own pictures, so the pixels do not depend on where or in which order it runs.
struct PixelWork {
    QImage picture;
    QPointF at;
    std::function<void(PixelWork&)> work;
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
std::optional<DrawnWords> drawWords(const QTransform& device, QPainter::RenderHints hints, CreateParagraph& words,
                                    QPointF topLeft, double spill) {
    const QRectF laid = device.mapRect(QRectF(topLeft, words.size())).adjusted(-spill, -spill, spill, spill);
    DrawnWords drawn{{}, QPoint(int(std::floor(laid.left())), int(std::floor(laid.top())))};
    // Lines of whole 32-bit words with nothing after them, so that the alpha is one run of bytes.
    const QSize pixels((int(std::ceil(laid.right())) - drawn.corner.x() + 3) / 4 * 4,
                       int(std::ceil(laid.bottom())) - drawn.corner.y());
    if (pixels.isEmpty()) return drawn;
    // Only their alpha is used: a quarter of the memory to clear and read.
    drawn.drawn = CreateClearPictures::alpha(pixels);
    if (drawn.drawn.isNull()) return std::nullopt;
    QPainter inside(&drawn.drawn);
    inside.setRenderHints(hints);
    inside.setTransform(device * QTransform::fromTranslate(-drawn.corner.x(), -drawn.corner.y()));
    words.draw(inside, topLeft, Qt::black);
    return drawn;
}

// Glyphs may stand a little outside their laid-out lines: this many device pixels.
double glyphSpill(const CreateParagraph& words, double scale) { return 0.25 * words.font().pixelSize() * scale + 2; }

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
std::optional<PixelWork> paintShadow(QPainter& canvas, CreateParagraph& words, QPointF topLeft, double fontSize) {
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
std::optional<PixelWork> widenedWords(QPainter& canvas, CreateParagraph& words, QPointF topLeft, double reach,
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
    CreateParagraph words(clip.text, clip.textSize * size.width(), clip.bold ? 700 : 400, 1.25, 0.86 * size.width());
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
    CreateParagraph lines(words, 0.032 * size.height(), 600, 0, 0.9 * size.width());
    const QPointF topLeft = centredTopLeft(QPointF(size.width() / 2, 0.86 * size.height()), lines.size());
    for (const QRectF& line : lines.lineRects(topLeft)) canvas.fillRect(line, QColor(0, 0, 0, 153));
    lines.draw(canvas, topLeft, Qt::white);
}

// Paints the overlay with its words already laid out, up to its words: the box, and the outline
// or shadow, whose arithmetic may be left as work. finishOverlayWords puts that down and the
// words on top.
std::optional<PixelWork> beginOverlayWords(QPainter& canvas, QSizeF size, const CreateOverlay& overlay,
                                           CreateParagraph& words) {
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

void finishOverlayWords(QPainter& canvas, QSizeF size, const CreateOverlay& overlay, CreateParagraph& words,
                        const std::optional<PixelWork>& work) {
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    if (work && !work->picture.isNull()) canvas.drawImage(work->at, work->picture);
    const QPointF topLeft = centredTopLeft(overlayRectOf(size, overlay, words.size()).center(), words.size());
    words.draw(canvas, topLeft, isBox(overlay) ? createContrastColour(overlay.colour) : argbColour(overlay.colour));
    canvas.restore();
}

void paintOverlayWords(QPainter& canvas, QSizeF size, const CreateOverlay& overlay, CreateParagraph& words) {
    std::optional<PixelWork> work = beginOverlayWords(canvas, size, overlay, words);
    if (work && work->work) work->work(*work);
    finishOverlayWords(canvas, size, overlay, words, work);
}

void paintOverlayNow(QPainter& canvas, QSizeF size, const CreateOverlay& overlay) {
    CreateParagraph words = overlayParagraph(size, overlay);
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
    std::unique_ptr<CreateParagraph> words;  // when they had to be laid out for the place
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
        place.words = std::make_unique<CreateParagraph>(overlay.text, createOverlayFontSize(size.height(), overlay),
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

std::optional<KeptMaking> prepareKeptPicture(QSizeF size, const CreateOverlay& overlay, CreateParagraph& words,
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
                                               : CreateClearPictures::argb(reached.size());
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
            place.words = std::make_unique<CreateParagraph>(overlay.text, createOverlayFontSize(size.height(), overlay),
                                                      overlayWeight, overlayLineHeight, overlayWidth * size.width());
        painting.fresh = true;
        if (!overlay.sticker) {
            painting.making = prepareKeptPicture(size, overlay, *place.words, place, pixels);
            if (painting.making)
                painting.made = QtConcurrent::run([&painting] { painting.picture = makeKeptPicture(*painting.making); });
            continue;
        }
        // Emoji keep their own colours, so a sticker is drawn whole here.
        painting.picture = CreateClearPictures::argb(pixels);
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
