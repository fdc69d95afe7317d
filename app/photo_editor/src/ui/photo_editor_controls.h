#pragma once
// The bottom controls of the editor's sub-editors: the paint modes and paint settings, the crop
// and rotate tools, the tune adjustments. Each keeps what the member set and reports changes
// to the editor, which owns the picture.
#include "photo_editor/src/photo_document.h"
#include "photo_editor/src/photo_editor_configs.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QSlider;

namespace velto {

class EditorButton;
class VeltoColourSwatch;

struct PaintSettings {
    PaintMode mode = PaintMode::pen;
    QColor colour;
    double width = 6;  // on the screen, in pixels
    double opacity = 1;
    bool fill = false;
};

class PaintControls : public QWidget {
    Q_OBJECT
public:
    explicit PaintControls(const PaintEditorConfigs& configs, QWidget* parent = nullptr);
    const PaintSettings& settings() const { return settings_; }
    void setMode(PaintMode mode);
    void setColour(QColor colour);
    // The offered swatch colours with their names.
    static const std::vector<std::pair<QColor, QString>>& swatches();

signals:
    void changed();

private:
    QWidget* buildSliderRow(int margin);
    void pickAnyColour();
    void showSlider(const QString& title, double value, double low, double high, std::function<void(double)> set);
    void redraw();

    const PaintEditorConfigs& configs_;
    PaintSettings settings_;
    std::vector<std::pair<PaintMode, EditorButton*>> modes_;
    std::vector<VeltoColourSwatch*> swatches_;
    EditorButton* fill_ = nullptr;
    QWidget* sliderRow_ = nullptr;
    QLabel* sliderTitle_ = nullptr;
    QSlider* slider_ = nullptr;
    std::function<void(double)> sliderSet_;
    double sliderLow_ = 0, sliderHigh_ = 1;
};

class CropControls : public QWidget {
    Q_OBJECT
public:
    explicit CropControls(const PhotoEditorConfigs& configs, QWidget* parent = nullptr);
    void show(const PhotoGeometry& geometry);

signals:
    void rotateAsked();
    void flipAsked();
    void resetAsked();
    void tiltMoved(double degrees);
    void ratioPicked(int index);  // in the configuration's ratios

private:
    const PhotoEditorConfigs& configs_;
    QWidget* tiltRow_ = nullptr;
    QSlider* tilt_ = nullptr;
    QLabel* ratioLabel_ = nullptr;
};

class TuneControls : public QWidget {
    Q_OBJECT
public:
    explicit TuneControls(const PhotoEditorConfigs& configs, QWidget* parent = nullptr);
    void show(const TuneValues& values);
    TuneKind chosen() const { return chosen_; }
    QSlider* slider() const { return slider_; }

signals:
    void changing(TuneKind kind, double value);  // while the slider moves
    void settled(TuneKind kind, double value);   // one value the member let go of

private:
    void choose(TuneKind kind);

    TuneValues values_{};
    TuneKind chosen_ = TuneKind::brightness;
    std::vector<std::pair<TuneKind, EditorButton*>> buttons_;
    QSlider* slider_ = nullptr;
    QLabel* title_ = nullptr;
};

}  // namespace velto
