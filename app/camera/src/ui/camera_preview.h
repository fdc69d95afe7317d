#pragma once
// The live picture of an open camera, scaled to fit whole (letterboxed, never cropped) and
// centred.
#include <QImage>
#include <QWidget>

namespace velto {

class CameraPreview : public QWidget {
    Q_OBJECT
public:
    CameraPreview(int cameraId, QSize previewSize, QWidget* parent = nullptr);
    // Where the picture lies in the widget.
    QRect shownRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize previewSize_;
    QImage frame_;
};

}  // namespace velto
