#pragma once
// The member's own camera on the call page: a round, mirrored picture that the mouse or a finger
// moves and resizes (by its rim, the wheel, a trackpad pinch or two fingers), held inside the
// page at every size of it; a double click steps through its sizes.
#include "chat_advanced/src/calls/ui/call_video_view.h"

#include <QPoint>
#include <optional>
#include <utility>

class QTouchEvent;

namespace velto {

class CallSelfView : public CallVideoView {
    Q_OBJECT
public:
    static constexpr int smallest = 40;
    static constexpr int startDiameter = 140;
    static constexpr int inset = 16;

    explicit CallSelfView(QWidget* page);

    // The largest diameter on a page of that size: 95 percent of its shorter side, at least 40.
    static int mostOn(QSize page);
    // The size a double click steps to from `diameter`.
    static int stepFrom(int diameter, QSize page);
    int diameter() const;
    // The page changed size: the circle is placed and held inside it again.
    void place();
    // Grows or shrinks about the centre to the wanted diameter, within the bounds.
    void resizeTo(double wanted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    QSize pageSize() const;
    QPointF centre() const;
    bool onRim(QPointF at) const;
    bool inside(QPointF at) const;
    bool touched(QTouchEvent* event);

    int kept_ = startDiameter;
    std::optional<QPoint> corner_;
    std::optional<QPointF> last_;
    bool rimResize_ = false;
    double rimDifference_ = 0;
    std::optional<QPointF> fingerAt_;
    // How far apart two fingers started, and the diameter then.
    std::optional<std::pair<double, int>> pinchFrom_;
};

}  // namespace velto
