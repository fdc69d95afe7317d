/*
 * Edits a photo's list of layers and paints the result. Layers are immutable and shared: an edit
 * puts a new one in place of the old, so copies of a document keep sharing those it left alone.
 * Strokes and texts are stored in picture pixels, before any turn, and the crop as parts of the
 * turned picture's bounds. render takes its output size from the crop, maps picture to output with
 * one transform, and paints the base and then the layers in list order, in parallel bands when the
 * output is tall enough.
 */
#include "photo_editor/src/photo_document.h"

#include "photo_editor/src/highlighter_path_builder.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cmath>

namespace velto {

bool PhotoDocument::operator==(const PhotoDocument& other) const {
    if (geometry != other.geometry || tune != other.tune || layers.size() != other.layers.size()) return false;
    // Layers shared by both documents match by pointer, so contents are compared only where the
    // pointers differ.
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] != other.layers[i] && !(*layers[i] == *other.layers[i])) return false;
    return true;
}

void PhotoDocument::add(std::variant<PaintedStroke, TextLayer> content) {
    layers.push_back(std::make_shared<const Layer>(Layer{nextId++, std::move(content)}));
}

// The new layer keeps the id and the place in the painting order; an unknown id changes nothing.
// Ids must be unique, because the content is moved out at the first match.
void PhotoDocument::replace(int id, std::variant<PaintedStroke, TextLayer> content) {
    for (auto& layer : layers)
        if (layer->id == id) layer = std::make_shared<const Layer>(Layer{id, std::move(content)});
}

void PhotoDocument::remove(int id) {
    std::erase_if(layers, [id](const std::shared_ptr<const Layer>& layer) { return layer->id == id; });
}

// The pointer stays valid only while some document still holds that layer.
const Layer* PhotoDocument::layer(int id) const {
    for (const auto& layer : layers)
        if (layer->id == id) return layer.get();
    return nullptr;
}

// Works on strokes alone; texts are kept. A touched stroke goes entirely, or with partial loses
// just the recorded points in reach. Returns false, with the layers as they were, when nothing was
// touched.
bool PhotoDocument::erase(QPointF at, double radius, bool partial) {
    bool changed = false;
    std::vector<std::shared_ptr<const Layer>> kept;
    kept.reserve(layers.size());
    for (const auto& layer : layers) {
        const auto* stroke = std::get_if<PaintedStroke>(&layer->content);
        if (!stroke) {
            kept.push_back(layer);
            continue;
        }
        // Measured to the stroke's edge: a radius of 10 and a width of 6 reach 13 from the point.
        const double reach = radius + stroke->width / 2;
        auto touched = [&](const std::optional<QPointF>& point) {
            return point && QLineF(*point, at).length() <= reach;
        };
        if (std::none_of(stroke->points.begin(), stroke->points.end(), touched)) {
            kept.push_back(layer);
            continue;
        }
        changed = true;
        if (!partial) continue;
        PaintedStroke rest = *stroke;
        // An emptied point acts as a break, so the remaining pieces are not joined across the gap.
        for (auto& point : rest.points)
            if (touched(point)) point.reset();
        // A stroke with no points left is dropped; otherwise it keeps its id.
        if (std::any_of(rest.points.begin(), rest.points.end(), [](const auto& p) { return p.has_value(); }))
            kept.push_back(std::make_shared<const Layer>(Layer{layer->id, std::move(rest)}));
    }
    if (changed) layers = std::move(kept);
    return changed;
}

namespace photoRender {

namespace {

// Turns the picture about its centre, which ends up at 0, 0. Positive angles are clockwise in Qt,
// so each of the turns is a quarter anticlockwise: one turn with a tilt of 5 gives -85 degrees.
QTransform centredTurn(QSizeF picture, const PhotoGeometry& geometry) {
    QTransform rotation;
    rotation.rotate(-90.0 * geometry.turns + geometry.tilt);
    // The flip comes last, so it always mirrors the picture as the member sees it.
    return QTransform::fromTranslate(-picture.width() / 2, -picture.height() / 2) * rotation *
           QTransform::fromScale(geometry.flipped ? -1 : 1, 1);
}

QPainterPath penPath(const PaintedStroke& stroke, double scale) {
    QPainterPath path;
    bool started = false;
    for (const auto& point : stroke.points) {
        if (!point) {
            started = false;
            continue;
        }
        if (started) {
            path.lineTo(*point * scale);
        } else {
            path.moveTo(*point * scale);
            started = true;
        }
    }
    return path;
}

}  // namespace

// Moves the turned picture so that its bounding box starts at 0, 0. A 400 by 300 picture turned
// once spans -150 to 150 and -200 to 200, so it shifts by 150, 200.
QTransform turning(QSizeF picture, const PhotoGeometry& geometry) {
    const QTransform turn = centredTurn(picture, geometry);
    const QRectF bounds = turn.mapRect(QRectF(QPointF(0, 0), picture));
    return turn * QTransform::fromTranslate(-bounds.left(), -bounds.top());
}

QRectF turnedBounds(QSizeF picture, const PhotoGeometry& geometry) {
    return QRectF(QPointF(0, 0), centredTurn(picture, geometry).mapRect(QRectF(QPointF(0, 0), picture)).size());
}

// Scales the crop's parts to pixels: x 0.25 and width 0.5 in bounds 300 wide give 75 and 150.
QRectF cropRect(QSizeF picture, const PhotoGeometry& geometry) {
    const QSizeF bounds = turnedBounds(picture, geometry).size();
    const QRectF& c = geometry.crop;
    return QRectF(c.x() * bounds.width(), c.y() * bounds.height(), c.width() * bounds.width(), c.height() * bounds.height());
}

// Finds the largest centred frame of the given width to height, which must be above zero. In
// bounds of 400 by 300 with ratio 1, the full width would need a height of 400, so 300 by 300 is
// used, giving x 0.125 and width 0.75.
QRectF centredCrop(QSizeF picture, const PhotoGeometry& geometry, double ratio) {
    const QSizeF bounds = turnedBounds(picture, geometry).size();
    QSizeF size(bounds.width(), bounds.width() / ratio);
    if (size.height() > bounds.height()) size = QSizeF(bounds.height() * ratio, bounds.height());
    const QRectF pixels(QPointF((bounds.width() - size.width()) / 2, (bounds.height() - size.height()) / 2), size);
    return QRectF(pixels.x() / bounds.width(), pixels.y() / bounds.height(), pixels.width() / bounds.width(),
                  pixels.height() / bounds.height());
}

void paintStroke(QPainter& painter, const PaintedStroke& stroke, const PaintEditorConfigs& paint, double scale) {
    painter.save();
    if (stroke.mode == PaintMode::highlighter) {
        HighlighterPathBuilder builder(stroke, paint, scale);
        // build must run before paint is read, as it sets the pen.
        const QPainterPath path = builder.build();
        painter.setPen(builder.paint());
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    } else {
        QColor colour = stroke.colour;
        colour.setAlphaF(colour.alphaF() * float(stroke.opacity));
        QPainterPath path = penPath(stroke, scale);
        // A path with a single point has no line to stroke, so a tap is drawn as a dot as wide as
        // the pen.
        if (stroke.points.size() == 1 && stroke.points.front()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(*stroke.points.front() * scale, stroke.width * scale / 2, stroke.width * scale / 2);
        } else {
            if (stroke.fill) {
                path.closeSubpath();
                painter.setBrush(colour);
            } else {
                painter.setBrush(Qt::NoBrush);
            }
            painter.setPen(QPen(colour, stroke.width * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(path);
        }
    }
    painter.restore();
}

// The box before the layer's own scale and rotation, which paintText and reachOf apply themselves.
QRectF textBox(const TextLayer& text) {
    QFont font;
    font.setPixelSize(std::max(1, qRound(text.pixelSize * text.fontScale)));
    font.setBold(true);
    // The huge rectangle is only room to measure in; of the result just the size is used.
    const QRectF letters = QFontMetricsF(font).boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignCenter, text.text);
    // A 40 pixel font gets 14 pixels of padding on each side.
    const double pad = font.pixelSize() * 0.35;
    const QSizeF size = letters.size() + QSizeF(2 * pad, 2 * pad);
    return QRectF(text.centre - QPointF(size.width() / 2, size.height() / 2), size);
}

void paintText(QPainter& painter, const TextLayer& text, double scale) {
    painter.save();
    // The last call acts first on what is drawn: the text is scaled, then rotated about its centre
    // at the origin, then moved into place.
    painter.translate(text.centre * scale);
    painter.rotate(text.rotation);
    painter.scale(text.scale * scale, text.scale * scale);
    QFont font;
    // Must stay the same font as in textBox, or the letters no longer fit their box.
    font.setPixelSize(std::max(1, qRound(text.pixelSize * text.fontScale)));
    font.setBold(true);
    painter.setFont(font);
    const QRectF box = textBox(text).translated(-text.centre);
    if (text.boxed()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(text.background);
        const double radius = font.pixelSize() * 0.3;
        painter.drawRoundedRect(box, radius, radius);
    }
    painter.setPen(text.colour);
    painter.drawText(box, Qt::AlignCenter, text.text);
    painter.restore();
}

namespace {

void paintLayer(QPainter& painter, const Layer& layer, const PaintEditorConfigs& paint, double scale) {
    if (const auto* stroke = std::get_if<PaintedStroke>(&layer.content)) paintStroke(painter, *stroke, paint, scale);
    else paintText(painter, std::get<TextLayer>(layer.content), scale);
}

// What a layer can paint, in the scaled picture's pixels (with a pixel to spare for the
// antialiasing); empty for a stroke without points.
QRectF reachOf(const Layer& layer, double scale) {
    if (const auto* stroke = std::get_if<PaintedStroke>(&layer.content)) {
        double left = 0, top = 0, right = 0, bottom = 0;
        bool any = false;
        for (const auto& point : stroke->points) {
            if (!point) continue;
            left = any ? std::min(left, point->x()) : point->x();
            right = any ? std::max(right, point->x()) : point->x();
            top = any ? std::min(top, point->y()) : point->y();
            bottom = any ? std::max(bottom, point->y()) : point->y();
            any = true;
        }
        // An empty rectangle intersects no band, so render skips the layer.
        if (!any) return {};
        const double pen = stroke->width / 2;
        return QRectF(QPointF(left - pen, top - pen) * scale, QPointF(right + pen, bottom + pen) * scale).adjusted(-2, -2, 2, 2);
    }
    const TextLayer& text = std::get<TextLayer>(layer.content);
    // Scales and rotates about the text's centre, as paintText does, so the mapped box covers what
    // is painted.
    QTransform local;
    local.translate(text.centre.x(), text.centre.y());
    local.rotate(text.rotation);
    local.scale(text.scale, text.scale);
    local.translate(-text.centre.x(), -text.centre.y());
    const QRectF box = local.mapRect(textBox(text));
    return QRectF(box.topLeft() * scale, box.bottomRight() * scale).adjusted(-2, -2, 2, 2);
}

// The part of a stroke that can paint inside `area` (picture pixels): the segments that come
// within its reach, the runs between them left out as breaks. A cut end lies outside the reach,
// so its cap never shows inside the area. A filled stroke is kept whole, since its fill spans it.
PaintedStroke cutTo(const PaintedStroke& stroke, const QRectF& area) {
    // With fewer than three points there is at most one segment, so nothing can be cut.
    if (stroke.fill || stroke.points.size() < 3) return stroke;
    const QRectF reach = area.adjusted(-stroke.width / 2, -stroke.width / 2, stroke.width / 2, stroke.width / 2);
    const auto near = [&](const std::optional<QPointF>& a, const std::optional<QPointF>& b) {
        if (!a || !b) return false;
        // A level or upright segment has a box without height or width, which never intersects
        // anything; half a pixel on each side prevents that.
        return QRectF(*a, *b).normalized().adjusted(-0.5, -0.5, 0.5, 0.5).intersects(reach);
    };
    PaintedStroke cut = stroke;
    cut.points.clear();
    const auto& points = stroke.points;
    for (size_t i = 0; i < points.size(); ++i) {
        const bool before = i > 0 && near(points[i - 1], points[i]);
        const bool after = i + 1 < points.size() && near(points[i], points[i + 1]);
        // A point stays when a segment on either side is near, so both ends of a near segment are
        // kept and a cut never shrinks to a lone point, which would be drawn as a dot. With only
        // the second of three segments near, the first point is dropped, the next two stay and the
        // last becomes a break.
        if (points[i] && (before || after)) {
            // Two kept neighbours are joined even if their own segment is not near; it lies
            // outside the reach and paints nothing in the area.
            cut.points.push_back(points[i]);
        } else if (!cut.points.empty() && cut.points.back()) {
            cut.points.push_back(std::nullopt);
        }
    }
    return cut;
}

// Rows of at least this many pixels are painted side by side, each band with the layers that
// reach it; a small picture is painted in one go.
constexpr int bandRows = 128;
constexpr int mostBands = 8;

}  // namespace

// Later layers cover earlier ones. The painter must already map scaled picture pixels to its
// target.
void paintLayers(QPainter& painter, const PhotoDocument& document, const PaintEditorConfigs& paint, double scale) {
    for (const auto& layer : document.layers) paintLayer(painter, *layer, paint, scale);
}

QImage render(const QImage& base, QSizeF picture, const PhotoDocument& document, const PaintEditorConfigs& paint) {
    // The base may be a smaller copy of the picture: 1000 pixels for a width of 4000 gives 0.25,
    // and a crop of 2000 by 1000 then comes out as 500 by 250.
    const double scale = picture.width() > 0 ? base.width() / picture.width() : 1;
    const QRectF crop = cropRect(picture, document.geometry);
    const QSize size(std::max(1, qRound(crop.width() * scale)), std::max(1, qRound(crop.height() * scale)));
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // Scaled picture space to scaled output space.
    const QTransform toOutput = QTransform::fromScale(1 / scale, 1 / scale) * turning(picture, document.geometry) *
                                QTransform::fromTranslate(-crop.left(), -crop.top()) * QTransform::fromScale(scale, scale);
    // Worked out once in output pixels; the bands only read it.
    std::vector<QRectF> reach;
    reach.reserve(document.layers.size());
    for (const auto& layer : document.layers) reach.push_back(toOutput.mapRect(reachOf(*layer, scale)));

    // Each band paints straight into its own rows of the picture.
    uchar* pixels = out.bits();
    const qsizetype line = out.bytesPerLine();
    const auto paintRows = [&](const std::pair<int, int>& rows) {
        // Wraps rows of the output without copying them. The bands share no rows, so they can be
        // written at the same time without a lock.
        QImage band(pixels + rows.first * line, size.width(), rows.second - rows.first, line, out.format());
        QPainter painter(&band);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        // Output row rows.first becomes row 0 of the band.
        painter.setTransform(toOutput * QTransform::fromTranslate(0, -rows.first));
        painter.drawImage(QPointF(0, 0), base);
        const QRectF area(0, rows.first, size.width(), rows.second - rows.first);
        // The band in picture pixels, with two output pixels to spare for the antialiasing.
        const QRectF inPicture = toOutput.inverted().mapRect(area.adjusted(-2, -2, 2, 2));
        // Dividing by the scale gives the pixels in which the stroke's points are stored.
        const QRectF bandInPicture(inPicture.topLeft() / scale, inPicture.bottomRight() / scale);
        for (size_t i = 0; i < document.layers.size(); ++i) {
            if (!reach[i].intersects(area)) continue;
            const Layer& layer = *document.layers[i];
            const auto* stroke = std::get_if<PaintedStroke>(&layer.content);
            // When one band covers the whole height, cutting would gain little, so strokes are
            // painted as they are.
            if (stroke && rows.second - rows.first < size.height()) paintStroke(painter, cutTo(*stroke, bandInPicture), paint, scale);
            else paintLayer(painter, layer, paint, scale);
        }
    };
    // With 12 threads, 1000 rows make 7 bands, 4000 rows stop at the limit of 8, and 100 rows give
    // 0, raised to 1.
    const int bands = std::clamp(std::min(QThread::idealThreadCount(), size.height() / bandRows), 1, mostBands);
    std::vector<std::pair<int, int>> rows;
    // Each band starts where the one before ends and the last ends at the full height: 1000 rows
    // in 7 bands begin 0 to 142, 142 to 285.
    for (int band = 0; band < bands; ++band) rows.emplace_back(size.height() * band / bands, size.height() * (band + 1) / bands);
    if (rows.size() == 1) paintRows(rows.front());
    else QtConcurrent::blockingMap(rows, paintRows);
    return out;
}

}  // namespace photoRender

}  // namespace velto
