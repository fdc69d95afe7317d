#pragma once
// A zoomable picture: its picture view centred, zoomed with the wheel or a pinch up to the
// limit it is made with, and panned by dragging (a mouse or one finger) only while zoomed in (a drag at rest goes to the pager).
// It tells `onZoomed` each time it turns zoomed in or back out.
#include <QTransform>
#include <QTouchEvent>
#include <QWidget>
#include <functional>
#include <optional>

namespace velto {

class ZoomPicture : public QWidget {
    Q_OBJECT
public:
    // Zoomed in means any axis is scaled by more than this.
    static constexpr double zoomedAbove = 1.01;

    // `child` builds the picture view under the parent it is handed; `maxScale` is how many
    // times it may be zoomed at most.
    ZoomPicture(const std::function<QWidget*(QWidget* parent)>& child, std::function<void(bool)> onZoomed,
                double maxScale, QWidget* parent = nullptr);

    double maxScale() const { return maxScale_; }
    bool zoomed() const { return zoomed_; }
    const QTransform& transformation() const { return transform_; }
    // Scales by `factor` around `centre` (in this view's coordinates), within 1 .. maxScale().
    void zoomBy(double factor, QPointF centre);
    // Replaces the transformation as an interaction would, then checks the zoomed state.
    void setTransformation(const QTransform& transform);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void apply();
    void check();
    // Two fingers on a touch screen zoom around their midpoint; one moves a zoomed picture.
    void touch(QTouchEvent* event);

    QWidget* child_;
    std::function<void(bool)> onZoomed_;
    double maxScale_;
    QTransform transform_;
    bool zoomed_ = false;
    std::optional<QPointF> dragFrom_;
    std::optional<double> pinchSpan_;  // the fingers' distance at the last touch step
    std::optional<QPointF> fingerFrom_;  // one finger's place at the last touch step
};

}  // namespace velto
