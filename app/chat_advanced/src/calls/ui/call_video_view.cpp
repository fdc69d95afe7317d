#include "chat_advanced/src/calls/ui/call_video_view.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit_core/src/owned_task.h"

#include <QPainterPath>

namespace velto {

CallVideoView::CallVideoView(bool mirrored, QWidget* parent) : QWidget(parent), mirrored_(mirrored) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CallVideoView::showTrack(std::shared_ptr<MediaStreamTrack> track) {
    if (track == track_) return;
    track_ = std::move(track);
    picture_ = QImage();
    if (track_) {
        std::weak_ptr<MediaStreamTrack> shown = track_;
        track_->listenFrames(guardedCallback(this, [this, shown](const VideoFrame& frame) {
            // A view showing another track by now ignores this one's pictures.
            if (track_ == shown.lock()) take(frame);
        }));
    }
    update();
}

void CallVideoView::take(const VideoFrame& frame) {
    // Shared, not copied: the picture comes in the format it is painted in.
    picture_ = frame.picture;
    update();
}

void CallVideoView::mouseReleaseEvent(QMouseEvent*) {
    emit tapped();
}

void CallVideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (rounding_ > 0) {
        // The picture's own corners are rounded; around it the page stays black.
        painter.fillRect(rect(), FixedRoles::media.background);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath corners;
        corners.addRoundedRect(pictureRect(), rounding_, rounding_);
        painter.setClipPath(corners);
    }
    drawPicture(painter);
}

void CallVideoView::setRounding(int radius) {
    rounding_ = radius;
    update();
}

void CallVideoView::setLook(bool mirrored, bool whole) {
    if (mirrored == mirrored_ && whole == whole_) return;
    mirrored_ = mirrored;
    whole_ = whole;
    update();
}

QRectF CallVideoView::pictureRect() const {
    if (picture_.isNull()) return QRectF(rect());
    // Cover: the picture fills the view and its overflow is cut off evenly; whole, it fits inside.
    const QSizeF scaled =
        QSizeF(picture_.size()).scaled(size(), whole_ ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    return QRectF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
}

void CallVideoView::drawPicture(QPainter& painter) {
    const QRectF target = pictureRect();
    // Black only where the picture leaves some: under a covering picture it cost as much again.
    if (picture_.isNull() || !target.contains(QRectF(rect()))) painter.fillRect(rect(), FixedRoles::media.background);
    if (picture_.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (mirrored_) {
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    painter.drawImage(target, picture_);
}

}  // namespace velto
