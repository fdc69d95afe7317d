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
    PaintControls(const PaintEditorConfigs& configs, std::function<void()> changed, QWidget* parent = nullptr);
    const PaintSettings& settings() const { return settings_; }
    void setMode(PaintMode mode);
    void setColour(QColor colour);
    // The offered swatch colours with their names.
    static const std::vector<std::pair<QColor, QString>>& swatches();

private:
    QWidget* buildSliderRow(int margin);
    void pickAnyColour();
    void showSlider(const QString& title, double value, double low, double high, std::function<void(double)> set);
    void redraw();

    const PaintEditorConfigs& configs_;
    std::function<void()> changed_;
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
    struct Actions {
        std::function<void()> rotate, flip, reset;
        std::function<void(double)> tilt;  // degrees
        std::function<void(int)> ratio;    // index in the configuration's ratios
    };
    CropControls(const PhotoEditorConfigs& configs, Actions actions, QWidget* parent = nullptr);
    void show(const PhotoGeometry& geometry);

private:
    const PhotoEditorConfigs& configs_;
    Actions actions_;
    QWidget* tiltRow_ = nullptr;
    QSlider* tilt_ = nullptr;
    QLabel* ratioLabel_ = nullptr;
};

class TuneControls : public QWidget {
    Q_OBJECT
public:
    // `changing`: while the slider moves; `settled`: one value the member let go of.
    TuneControls(const PhotoEditorConfigs& configs, std::function<void(TuneKind, double)> changing,
                 std::function<void(TuneKind, double)> settled, QWidget* parent = nullptr);
    void show(const TuneValues& values);
    TuneKind chosen() const { return chosen_; }
    QSlider* slider() const { return slider_; }

private:
    void choose(TuneKind kind);

    TuneValues values_{};
    TuneKind chosen_ = TuneKind::brightness;
    std::vector<std::pair<TuneKind, EditorButton*>> buttons_;
    QSlider* slider_ = nullptr;
    QLabel* title_ = nullptr;
    std::function<void(TuneKind, double)> changing_, settled_;
};

}  // namespace velto
