#pragma once
// The animated glowing lens the selfie frame paints over the front camera: a halo, glows, a
// streak, turning arcs and flickering lightning around a dark lens, on a 6.8 s loop. It stands
// still (at the loop's current point) while animations are off or it is hidden, and goes on
// from there when they are turned on again.
#include <QImage>
#include <QWidget>

namespace velto {

class WidgetTimer;

// A normal blur of `sigma` device pixels, made of three box passes over a premultiplied picture
// (at a reduced scale when the sigma is wide enough to hide it). Outside the picture is clear.
QImage boxBlur(const QImage& picture, double sigma);

// The lens's pictures: the blurred layers are drawn once into pictures of their own and kept,
// the glows, the streak and the ring for as long as the lens keeps its size, the lightning until
// its bolts change; a frame then only draws them at their opacity.
class HoleLayers {
public:
    using Blur = QImage (*)(const QImage& picture, double sigma);
    enum class Layer { softGlow, innerGlow, streak, lightning, ring };
    struct Shape {
        double cutout, glow;
        bool hasCutout;
        bool operator==(const Shape&) const = default;
    };

    explicit HoleLayers(Blur blur = boxBlur) : blur_(blur) {}
    // The whole lens at clock value t, in `square` (whose centre is the lens's).
    void paint(QPainter& p, const QRectF& square, const Shape& shape, double t);
    // One blurred layer alone, at the opacity it has at t.
    void paintLayer(QPainter& p, Layer layer, const QRectF& square, const Shape& shape, double t);
    // How often a layer was drawn and blurred afresh.
    int rebuilds() const { return rebuilds_; }

private:
    struct Kept {
        QImage picture;
        int bolts = -1;  // the lightning's seed it was drawn for
    };
    const QImage& kept(Layer layer, const QRectF& square, const Shape& shape, double t, double dpr);

    Blur blur_;
    Shape shape_{};
    QSize pixels_;
    double dpr_ = 0;
    Kept layers_[5];
    int rebuilds_ = 0;
};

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
    HoleLayers layers_;
};

}  // namespace velto
