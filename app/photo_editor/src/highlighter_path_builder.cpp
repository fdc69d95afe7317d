/*
 * Turns a stroke's recorded points into a path and a matching pen. The builder keeps references to
 * the stroke and the configs, so both must outlive it.
 */
#include "photo_editor/src/highlighter_path_builder.h"

namespace velto {

HighlighterPathBuilder::HighlighterPathBuilder(const PaintedStroke& item, const PaintEditorConfigs& paintEditorConfigs,
                                               double scale)
    : item_(item), configs_(paintEditorConfigs), scale_(scale) {}

QPainterPath HighlighterPathBuilder::build() {
    QPainterPath path;
    bool pieceStarted = false;
    for (const std::optional<QPointF>& point : item_.points) {
        if (!point) {
            pieceStarted = false;
            continue;
        }
        const QPointF at = *point * scale_;
        if (pieceStarted) {
            path.lineTo(at);
        } else {
            // A piece of one point adds no line and so paints nothing.
            path.moveTo(at);
            pieceStarted = true;
        }
    }
    QColor colour = item_.colour;
    // Scales the colour's own alpha: 0.5 becomes 0.2.
    colour.setAlphaF(colour.alphaF() * 0.4f);
    paint_ = QPen(colour, item_.width * scale_, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    return path;
}

}  // namespace velto
