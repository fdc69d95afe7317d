#pragma once
// The editor's drawing surface: the picture as it stands, fitted into the widget and moved and
// zoomed by the member, with what a tool draws over it (a stroke on its way, the crop frame).
// Mouse, pen and touch reach the tool in the picture's own pixels.
#include <QImage>
#include <QTransform>
#include <QWidget>
#include <functional>

class QTouchEvent;

namespace velto {

class PhotoCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PhotoCanvas(QWidget* parent = nullptr);

    // The picture shown and how the photo's pixels map onto it.
    void setPicture(QImage shown, QTransform photoToShown);
    const QImage& shown() const { return shown_; }
    // Drawn over the picture, with the photo's pixels mapped to the widget.
    void setOverlay(std::function<void(QPainter&, const QTransform& photoToWidget)> overlay);
    void setView(double zoom, QPointF pan);
    double zoom() const { return zoom_; }
    QPointF pan() const { return pan_; }
    QTransform photoToWidget() const;
    QTransform shownToWidget() const;

signals:
    // Where the mouse, pen or a finger went down, moved and lifted, in the photo's pixels.
    void pressed(QPointF at);
    void moved(QPointF at);
    void released(QPointF at);
    // A press that ends without a change: a second finger landed on a line being drawn.
    void cancelled();
    void zoomed(double factor, QPointF widgetAt);  // wheel, pinch and touchpad

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPointF toPhoto(QPointF widgetAt) const;
    void touch(QTouchEvent* event);

    QImage shown_;
    QTransform photoToShown_;
    std::function<void(QPainter&, const QTransform&)> overlay_;
    double zoom_ = 1;
    QPointF pan_;
    bool pressed_ = false;
    bool touchPressed_ = false;
    bool pinching_ = false;
    double pinchSpread_ = 0;  // the fingers' distance at the last step of a pinch
};

}  // namespace velto
