#pragma once
// The screen light's parts on the camera page: the white area around the picture with its
// elliptical window (WhiteBars), the slider row of its level and tone (LightSlider), and the
// dark pill that backs every control over the picture (cameraPill).
#include <QColor>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

class QSlider;

namespace velto {

class VeltoIcon;

// The backing of a control over the picture: paler while `lit`.
void paintCameraPill(QPainter& painter, const QRectF& box, bool lit, double radius = 24);

// Paints everything of its area but the window in the light's colour; touches go through.
class WhiteBarsView : public QWidget {
    Q_OBJECT
public:
    explicit WhiteBarsView(QWidget* parent = nullptr);
    void setLight(QSizeF shown, double level, QColor colour);
    QRectF window() const { return window_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QSizeF shown_;
    double level_ = 0;
    QColor colour_;
    QRectF window_;
};

class LightSlider : public QWidget {
    Q_OBJECT
public:
    LightSlider(double level, std::function<void(double)> onLevel, double tone, std::function<void(double)> onTone,
                QWidget* parent = nullptr);
    void setLight(double level, double tone);
    // A torch's slider instead of the selfie light's: named "Flashlight", in `steps` steps (at
    // most 100), or with one step a switch that is either fully on or off.
    void setFlashlight(int steps);

    // "Selfie light 40%", "Flashlight on", "Flashlight 2 of 4", "Light tone warm 55%".
    static QString levelText(double level, bool flashlight = false, int steps = 1);
    static QString toneText(double tone);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    void levelMoved(int value);

    bool flashlight_ = false;
    int steps_ = 1;
    std::optional<bool> wasOn_;  // while a switch's drag runs
    double level_;
    double tone_;
    std::function<void(double)> onLevel_;
    std::function<void(double)> onTone_;
    QWidget* toneRow_;
    VeltoIcon* offIcon_;
    QSlider* levelSlider_;
    QSlider* toneSlider_;
};

}  // namespace velto
