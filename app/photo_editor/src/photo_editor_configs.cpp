/*
 * Builds the two editor setups and gives tools, paint modes and tune kinds their button texts. The
 * profile setup starts as a copy of the general one and overrides what differs, so a change in
 * general() reaches both unless profile() sets that field again. Both are handed out as const
 * references to one shared object.
 */
#include "photo_editor/src/photo_editor_configs.h"

#include <algorithm>

namespace velto {

namespace {

// startRatio is an index into this list, so the order counts: 0 is Free and 2 is 1*1. Free and
// Original both carry no number; only the original flag tells them apart.
std::vector<AspectRatio> offeredRatios() {
    return {{QStringLiteral("Free")},
            {QStringLiteral("Original"), std::nullopt, true},
            {QStringLiteral("1*1"), 1.0},
            {QStringLiteral("4*3"), 4.0 / 3.0},
            {QStringLiteral("3*4"), 3.0 / 4.0},
            {QStringLiteral("16*9"), 16.0 / 9.0},
            {QStringLiteral("9*16"), 9.0 / 16.0}};
}

PhotoEditorConfigs general() {
    PhotoEditorConfigs configs;
    configs.mainTools = {EditorTool::text, EditorTool::cropRotate, EditorTool::paint};
    configs.paint.modes = {PaintMode::pen, PaintMode::highlighter, PaintMode::eraser, PaintMode::moveZoom};
    configs.paint.start = PaintMode::pen;
    configs.paint.partialErase = true;
    configs.paint.pen = QStringLiteral("Pen");
    configs.paint.highlighter = QStringLiteral("Highlighter");
    configs.ratios = offeredRatios();
    configs.startRatio = 0;
    return configs;
}

PhotoEditorConfigs profile() {
    PhotoEditorConfigs configs = general();
    configs.mainTools = {EditorTool::cropRotate, EditorTool::tune};
    configs.startRatio = 2;
    // Back to the struct's defaults, which undoes the highlighter mode, the partial erase and the
    // two pen labels taken over from general().
    configs.paint = PaintEditorConfigs{};
    return configs;
}

}  // namespace

QString PaintEditorConfigs::labelOf(PaintMode mode) const {
    switch (mode) {
        case PaintMode::pen: return pen;
        case PaintMode::highlighter: return highlighter;
        case PaintMode::eraser: return eraser;
        case PaintMode::moveZoom: return moveZoom;
    }
    return {};
}

// Looks at the main screen's list only: filter has a label below, yet neither setup offers it.
bool PhotoEditorConfigs::offers(EditorTool tool) const {
    return std::find(mainTools.begin(), mainTools.end(), tool) != mainTools.end();
}

QString PhotoEditorConfigs::labelOf(EditorTool tool) const {
    switch (tool) {
        case EditorTool::text: return texts.text;
        case EditorTool::cropRotate: return texts.cropRotate;
        case EditorTool::paint: return paint.title;
        case EditorTool::tune: return texts.tune;
        case EditorTool::filter: return QStringLiteral("Filter");
        case EditorTool::blur: return QStringLiteral("Blur");
        case EditorTool::emoji: return QStringLiteral("Emoji");
        case EditorTool::stickers: return QStringLiteral("Stickers");
    }
    // Reached only by a value outside the enum. Leaving out a default case lets the compiler warn
    // when a new tool has no label.
    return {};
}

QString PhotoEditorConfigs::labelOf(TuneKind kind) {
    switch (kind) {
        case TuneKind::brightness: return QStringLiteral("Brightness");
        case TuneKind::contrast: return QStringLiteral("Contrast");
        case TuneKind::saturation: return QStringLiteral("Saturation");
        case TuneKind::exposure: return QStringLiteral("Exposure");
        case TuneKind::hue: return QStringLiteral("Hue");
        case TuneKind::temperature: return QStringLiteral("Temperature");
        case TuneKind::fade: return QStringLiteral("Fade");
        case TuneKind::tint: return QStringLiteral("Tint");
    }
    return {};
}

const PhotoEditorConfigs& photoEditorConfigs() {
    // A function's static is built on the first call, once even when several threads ask together.
    static const PhotoEditorConfigs shared = general();
    return shared;
}

const PhotoEditorConfigs& profilePhotoEditorConfigs() {
    static const PhotoEditorConfigs fixed = profile();
    return fixed;
}

}  // namespace velto
