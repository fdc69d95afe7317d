#pragma once
// How the photo editor is set up: the tools on its main screen and in which order, the paint
// modes, the crop choices, the history's length, the texts and the output format. The general
// set is shared by every general editor; the profile set is the one new profile pictures use.
#include <QColor>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

namespace velto {

enum class EditorTool { text, cropRotate, paint, tune, filter, blur, emoji, stickers };
enum class PaintMode { pen, highlighter, eraser, moveZoom };
enum class CropTool { rotate, flip, tilt, ratio, reset };
enum class TuneKind { brightness, contrast, saturation, exposure, hue, temperature, fade, tint };

struct AspectRatio {
    QString label;
    std::optional<double> ratio{};  // width / height; none: free, or the picture's own with `original`
    bool original = false;
};

struct PaintEditorConfigs {
    std::vector<PaintMode> modes{PaintMode::pen, PaintMode::eraser, PaintMode::moveZoom};
    PaintMode start = PaintMode::pen;
    bool partialErase = false;  // erase only the touched part of a stroke, not whole strokes
    QString title = QStringLiteral("Paint");
    QString pen = QStringLiteral("Freestyle");
    QString highlighter = QStringLiteral("Arrow");
    QString eraser = QStringLiteral("Eraser");
    QString moveZoom = QStringLiteral("Move and zoom");
    QString lineWidth = QStringLiteral("Line width");
    QString toggleFill = QStringLiteral("Toggle fill");
    QString changeOpacity = QStringLiteral("Change opacity");
    QString opacity = QStringLiteral("Opacity");
    QString colour = QStringLiteral("Color");
    QString strokeWidth = QStringLiteral("Stroke Width");
    QString fill = QStringLiteral("Fill");
    double startWidth = 6;  // at the picture's pixels per 1000 of its longer side
    QColor startColour = QColor(0xF4, 0x43, 0x36);

    QString labelOf(PaintMode mode) const;
};

struct EditorTexts {
    QString cancel = QStringLiteral("Cancel");
    QString undo = QStringLiteral("Undo");
    QString redo = QStringLiteral("Redo");
    QString done = QStringLiteral("Done");
    QString back = QStringLiteral("Back");
    QString more = QStringLiteral("More");
    QString text = QStringLiteral("Text");
    QString cropRotate = QStringLiteral("Crop/ Rotate");
    QString rotate = QStringLiteral("Rotate");
    QString flip = QStringLiteral("Flip");
    QString tilt = QStringLiteral("Tilt");
    QString ratio = QStringLiteral("Ratio");
    QString reset = QStringLiteral("Reset");
    QString tune = QStringLiteral("Tune");
    QString remove = QStringLiteral("Remove");
    QString edit = QStringLiteral("Edit");
    QString rotateScale = QStringLiteral("Rotate and Scale");
    QString closeTitle = QStringLiteral("Close Image Editor?");
    QString closeWords = QStringLiteral("Are you sure you want to close the Image Editor? Your changes will not be saved.");
    QString closeOk = QStringLiteral("OK");
    QString closeCancel = QStringLiteral("Cancel");
    QString updating = QStringLiteral("Updating photo, please wait");
    QString applying = QStringLiteral("Changes are being applied");
    QString initialising = QStringLiteral("Initialize Editor");
};

struct EditorOutput {
    int quality = 90;
    QSize largest = QSize(2000, 2000);  // larger results are scaled down to fit
    QColor background = Qt::white;     // what transparent areas become
};

struct PhotoEditorConfigs {
    std::vector<EditorTool> mainTools;
    PaintEditorConfigs paint;
    std::vector<CropTool> cropTools{CropTool::rotate, CropTool::flip, CropTool::tilt, CropTool::ratio, CropTool::reset};
    std::vector<AspectRatio> ratios;
    int startRatio = 0;  // index in `ratios`
    double tiltMin = -45;
    double tiltMax = 45;
    std::vector<TuneKind> tune{TuneKind::brightness, TuneKind::contrast,    TuneKind::saturation, TuneKind::exposure,
                               TuneKind::hue,        TuneKind::temperature, TuneKind::fade,       TuneKind::tint};
    int historyLimit = 1000;
    EditorOutput output;
    EditorTexts texts;

    bool offers(EditorTool tool) const;
    // The member's texts for a tool button and a tune adjustment.
    QString labelOf(EditorTool tool) const;
    static QString labelOf(TuneKind kind);
};

// The general set, made the first time it is asked for and shared from then on.
const PhotoEditorConfigs& photoEditorConfigs();
// The profile set: crop and rotate opening on the square ratio, then tune.
const PhotoEditorConfigs& profilePhotoEditorConfigs();

}  // namespace velto
