#include "camera/src/ui/camera_preview.h"

#include "camera/src/camera_port.h"
#include "camera/src/ui/camera_colours.h"
#include "toolkit/src/fixed_roles.h"

#include <QPainter>

namespace velto {

CameraPreview::CameraPreview(int cameraId, QSize previewSize, QWidget* parent)
    : QWidget(parent), previewSize_(previewSize) {
    setObjectName("cameraPreview");
    setAccessibleName(QStringLiteral("Camera preview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (CameraUnit* unit = CameraPort::instance().unit(cameraId)) {
        frame_ = unit->lastFrame();
        connect(unit, &CameraUnit::frame, this, [this](const QImage& picture) {
            frame_ = picture;
            update();
        });
    }
}

QRect CameraPreview::shownRect() const {
    if (previewSize_.isEmpty()) return rect();
    const QSize fitted = previewSize_.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void CameraPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), FixedRoles::media.background);
    if (frame_.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shownRect(), frame_);
}

}  // namespace velto
