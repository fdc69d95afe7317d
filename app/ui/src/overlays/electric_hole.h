#pragma once
// The animated glowing lens the selfie frame paints over the front camera: a halo, glows, a
// streak, turning arcs and flickering lightning around a dark lens, on a 6.8 s loop. It stands
// still (at the loop's current point) while animations are off or it is hidden, and goes on
// from there when they are turned on again.
#include <QWidget>

namespace velto {

class WidgetTimer;

class ElectricHole : public QWidget {
    Q_OBJECT
public:
    static constexpr int loopMs = 6800;

    ElectricHole(double cutout, double glow, bool hasCutout, QWidget* parent = nullptr);
    void setShape(double cutout, double glow, bool hasCutout);
    // Where in the loop the lens stands, 0 to 1.
    double clock() const { return clock_; }
    // The brightness of the flicker at a point of the loop: four flickers a loop.
    static double flicker(double t);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Starts or stops the loop as the lens is shown and the animations switch is turned.
    void follow();
    void tick();

    double cutout_, glow_;
    bool hasCutout_;
    double clock_ = 0;
    qint64 lastTickMs_ = 0;
    WidgetTimer* timer_;
};

}  // namespace velto
