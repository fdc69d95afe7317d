#include "camera/src/ui/camera_preview.h"

#include "camera/src/camera_port.h"
#include "camera/src/ui/camera_colours.h"
#include "toolkit/src/fixed_roles.h"

#include <QPainter>
#include <QThreadPool>
#include <mutex>

namespace velto {

// A scaled picture comes back on the UI loop as one posted call, and only while the preview
// lives: its end clears `preview` under the same lock the worker posts under.
struct CameraPreview::Return {
    std::mutex mutex;
    CameraPreview* preview = nullptr;
};

CameraPreview::CameraPreview(int cameraId, QSize previewSize, QWidget* parent)
    : QWidget(parent), previewSize_(previewSize), return_(std::make_shared<Return>()) {
    return_->preview = this;
    setObjectName("cameraPreview");
    setAccessibleName(QStringLiteral("Camera preview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (CameraUnit* unit = CameraPort::instance().unit(cameraId)) {
        take(unit->lastFrame());
        connect(unit, &CameraUnit::frame, this, &CameraPreview::take);
    }
}

CameraPreview::~CameraPreview() {
    std::lock_guard lock(return_->mutex);
    return_->preview = nullptr;
}

QRect CameraPreview::shownRect() const {
    if (previewSize_.isEmpty()) return rect();
    const QSize fitted = previewSize_.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void CameraPreview::take(const QImage& picture) {
    if (picture.isNull()) return;
    latest_ = picture;
    waiting_ = picture;
    if (!scaling_) scaleWaiting();
}

void CameraPreview::scaleWaiting() {
    const QSize target = shownRect().size() * devicePixelRatioF();
    if (waiting_.isNull() || target.isEmpty()) return;
    scaling_ = true;
    QThreadPool::globalInstance()->start([picture = std::exchange(waiting_, QImage()), target, back = return_] {
        QImage fitted =
            picture.size() == target ? picture : picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        std::lock_guard lock(back->mutex);
        if (back->preview)
            QMetaObject::invokeMethod(
                back->preview, [preview = back->preview, fitted = std::move(fitted)] { preview->scaled(fitted); },
                Qt::QueuedConnection);
    });
}

void CameraPreview::scaled(QImage picture) {
    scaling_ = false;
    shown_ = std::move(picture);
    update();
    scaleWaiting();
}

void CameraPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The newest picture again at the new size.
    if (waiting_.isNull()) waiting_ = latest_;
    if (!scaling_) scaleWaiting();
}

void CameraPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), FixedRoles::media.background);
    const QRect place = shownRect();
    // Until a picture scaled for a new size comes, the camera's own is scaled here once a paint.
    const bool fits = !shown_.isNull() && shown_.size() == place.size() * devicePixelRatioF();
    const QImage& picture = fits || latest_.isNull() ? shown_ : latest_;
    if (picture.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(place), picture);
}

}  // namespace velto
