/*
 * Paints a player's current frame mirrored, turned and cropped, and works out the aspect ratio its
 * holder should give it. Each change the player reports repaints the widget through paintEvent(),
 * which reads the frame afresh. Crop numbers are shares of the picture after mirror and turns, so
 * both the ratio and the drawing apply the crop last.
 */
#include "video_editor_minimal/src/ui/shaped_video.h"

#include "video_editor_minimal/src/ui/video_edit_colours.h"
#include "media/src/media_player.h"

#include <QPainter>

namespace velto {

double VideoShape::aspect(QSize size) const {
    if (size.isEmpty()) return 1;
    double ratio = double(size.width()) / size.height();
    // A quarter turn swaps the sides: 1920 by 1080 gives 1.78, turned once 0.56. A crop of half
    // the width then halves that.
    if (turns % 2 == 1) ratio = 1 / ratio;
    if (crop && crop->height() > 0) ratio = ratio * crop->width() / crop->height();
    return ratio;
}

QRectF fitted(const QRectF& room, double aspect) {
    if (room.isEmpty() || aspect <= 0) return room;
    QSizeF size(room.width(), room.width() / aspect);
    if (size.height() > room.height()) size = QSizeF(room.height() * aspect, room.height());
    return QRectF(room.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

ShapedVideo::ShapedVideo(MediaPlayer* player, VideoShape shape, QWidget* parent)
    : QWidget(parent), player_(player), shape_(std::move(shape)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (player) connect(player, &MediaPlayer::changed, this, qOverload<>(&QWidget::update));
}

void ShapedVideo::setShape(VideoShape shape) {
    shape_ = std::move(shape);
    update();
}

double ShapedVideo::aspect() const { return shape_.aspect(player_ ? player_->videoSize() : QSize()); }

void ShapedVideo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), videoEditColours::backdrop());
    const QImage frame = player_ ? player_->frame() : QImage();
    if (frame.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(rect());
    // The whole turned picture, sized so that the cropped part fills the view.
    QSizeF full = size();
    QPointF offset;
    if (shape_.crop && shape_.crop->width() > 0 && shape_.crop->height() > 0) {
        // With a view 400 wide and a crop from 0.25 to 0.75, the full picture is 800 wide and
        // shifted left by 200.
        full = QSizeF(width() / shape_.crop->width(), height() / shape_.crop->height());
        offset = QPointF(-shape_.crop->left() * full.width(), -shape_.crop->top() * full.height());
    }
    const bool odd = shape_.turns % 2 == 1;
    const QSizeF drawn = odd ? full.transposed() : full;
    p.translate(offset + QPointF(full.width() / 2, full.height() / 2));
    p.rotate(90.0 * (shape_.turns & 3));
    // The painter applies the last transform first, so the frame is mirrored before it is turned.
    p.scale(shape_.mirror == VideoEdit::Mirror::selfie ? -1 : 1, shape_.mirror == VideoEdit::Mirror::vertical ? -1 : 1);
    p.drawImage(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn), frame);
}

}  // namespace velto
