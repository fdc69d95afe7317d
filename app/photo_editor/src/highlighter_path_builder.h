#pragma once
// The path and the paint of one highlighter stroke: straight pieces through the recorded points,
// a break ending a piece, drawn as a translucent marker with flat ends through which the photo
// shows.
#include "photo_editor/src/photo_document.h"

#include <QPainterPath>
#include <QPen>

namespace velto {

class HighlighterPathBuilder {
public:
    HighlighterPathBuilder(const PaintedStroke& item, const PaintEditorConfigs& paintEditorConfigs, double scale);

    // The path at the display scale; sets up paint() as well.
    QPainterPath build();
    // The stroke's paint after build(): its colour at 0.4 of its alpha, stroking, butt ends, round joins.
    const QPen& paint() const { return paint_; }

private:
    const PaintedStroke& item_;
    const PaintEditorConfigs& configs_;
    double scale_;
    QPen paint_;
};

}  // namespace velto
