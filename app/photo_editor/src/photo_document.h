#pragma once
// What the member made of a photo: the layers over it (painted strokes and texts, in the
// coordinates of the photo as opened), the crop, the turn, the flip, the tilt and the tune. A
// document is a value; its layers are shared between copies, so the history keeps one per step.
#include "photo_editor/src/photo_editor_configs.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace velto {

struct PaintedStroke {
    PaintMode mode = PaintMode::pen;
    std::vector<std::optional<QPointF>> points;  // none: a break where a part was erased
    QColor colour{};
    double width = 6;
    double opacity = 1;
    bool fill = false;
    bool operator==(const PaintedStroke&) const = default;
};

enum class TextBackground { colourOnly, backgroundAndColour };

struct TextLayer {
    QString text;
    QColor colour{};
    QColor background = Qt::transparent;
    TextBackground backgroundMode = TextBackground::colourOnly;
    double fontScale = 1;
    double rotation = 0;  // degrees
    double scale = 1;     // the member's pinch or drag on top of the font scale
    double pixelSize = 48;  // the letters at font scale 1, in the photo's pixels
    QPointF centre;         // in the photo's pixels
    bool operator==(const TextLayer&) const = default;

    // Boxed: drawn on a box of its background colour.
    bool boxed() const { return backgroundMode == TextBackground::backgroundAndColour && background.alpha() > 0; }
};

struct Layer {
    int id = 0;
    std::variant<PaintedStroke, TextLayer> content;
    bool operator==(const Layer&) const = default;
};

struct PhotoGeometry {
    int turns = 0;  // quarter turns to the left
    bool flipped = false;
    double tilt = 0;                    // degrees
    QRectF crop = QRectF(0, 0, 1, 1);   // a share of the turned picture's bounds
    int ratio = 0;                      // the chosen entry of the configuration's ratios
    bool operator==(const PhotoGeometry&) const = default;
};

using TuneValues = std::array<double, 8>;  // by TuneKind, each from -1 to 1; 0 leaves the photo as it is

struct PhotoDocument {
    std::vector<std::shared_ptr<const Layer>> layers;
    PhotoGeometry geometry;
    TuneValues tune{};
    int nextId = 1;

    bool operator==(const PhotoDocument& other) const;

    void add(std::variant<PaintedStroke, TextLayer> content);
    void replace(int id, std::variant<PaintedStroke, TextLayer> content);
    void remove(int id);
    const Layer* layer(int id) const;
    // The strokes touched within `radius` of `at`: only their touched points with `partial`
    // (a stroke left without points goes), else the whole strokes. True when something went.
    bool erase(QPointF at, double radius, bool partial);
};

// Draws with the picture's pixels at `scale` (the screen draws a scaled copy, the output the full one).
namespace photoRender {

// Picture pixels to the turned, flipped and tilted picture, whose bounds start at 0,0.
QTransform turning(QSizeF picture, const PhotoGeometry& geometry);
// The bounds of the turned picture.
QRectF turnedBounds(QSizeF picture, const PhotoGeometry& geometry);
// The crop in the turned picture's pixels.
QRectF cropRect(QSizeF picture, const PhotoGeometry& geometry);
// The crop of `ratio` (width / height) centred in the turned picture, as large as fits.
QRectF centredCrop(QSizeF picture, const PhotoGeometry& geometry, double ratio);

void paintStroke(QPainter& painter, const PaintedStroke& stroke, const PaintEditorConfigs& paint, double scale);
void paintText(QPainter& painter, const TextLayer& text, double scale);
// The layers over `base` (already tuned, `scale` times the picture's size), in picture space.
void paintLayers(QPainter& painter, const PhotoDocument& document, const PaintEditorConfigs& paint, double scale);
// The whole picture cropped and turned, at `scale`; transparent where nothing is drawn.
QImage render(const QImage& base, QSizeF picture, const PhotoDocument& document, const PaintEditorConfigs& paint);
// The text layer's box in picture space, before its turn.
QRectF textBox(const TextLayer& text);

}  // namespace photoRender

}  // namespace velto
