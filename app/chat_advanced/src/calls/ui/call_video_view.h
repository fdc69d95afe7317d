#pragma once
// One video track on screen: its latest picture scaled to cover the view (cropped at the
// sides or the top and bottom), mirrored for the member's own camera. The picture is drawn as
// the track delivered it, scaled in the paint itself: no copy is made on the way.
#include "webrtc/src/media_stream.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <memory>

namespace velto {

class CallVideoView : public QWidget {
    Q_OBJECT
public:
    explicit CallVideoView(bool mirrored, QWidget* parent = nullptr);

    // Shows this track's pictures from now on; none shows nothing.
    void showTrack(std::shared_ptr<MediaStreamTrack> track);
    const std::shared_ptr<MediaStreamTrack>& track() const { return track_; }
    // The picture drawn now (empty before the first): the track's own, not a copy.
    const QImage& picture() const { return picture_; }
    void take(const VideoFrame& frame);
    // Mirrored or not, and the whole picture fitted in (contain) rather than covering the view.
    void setLook(bool mirrored, bool whole);
    // Rounds the view's corners (0: square).
    void setRounding(int radius);
Q_SIGNALS:
    // A click on the picture.
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Draws the picture (or the black of none) on the whole view.
    void drawPicture(QPainter& painter);
    // Where the picture is drawn in the view (the whole view before the first).
    QRectF pictureRect() const;

private:
    bool mirrored_;
    bool whole_ = false;
    int rounding_ = 0;
    std::shared_ptr<MediaStreamTrack> track_;
    QImage picture_;
};

}  // namespace velto
