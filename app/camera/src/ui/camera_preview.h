#pragma once
// The live picture of an open camera, scaled to fit whole (letterboxed, never cropped) and
// centred. Each picture is scaled to its place on a worker thread, so the UI loop only draws
// one of the right size; while one is being scaled only the newest that came meanwhile waits.
#include <QImage>
#include <QWidget>
#include <memory>

namespace velto {

class CameraPreview : public QWidget {
    Q_OBJECT
public:
    CameraPreview(int cameraId, QSize previewSize, QWidget* parent = nullptr);
    ~CameraPreview() override;
    // Where the picture lies in the widget.
    QRect shownRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Return;

    void take(const QImage& picture);
    void scaleWaiting();
    void scaled(QImage picture);

    QSize previewSize_;
    QImage latest_;   // the newest picture as the camera gave it, for a new size
    QImage waiting_;  // came while another was being scaled
    QImage shown_;    // scaled to shownRect
    bool scaling_ = false;
    std::shared_ptr<Return> return_;  // how a scaled picture finds the preview, while it lives
};

}  // namespace velto
