#pragma once
// The video of a player as the simple editor will cut it: mirrored, then turned by quarter
// turns clockwise, then cropped, drawn to fill the widget. The editor's preview, its mirror and
// rotate tiles and the crop page draw it; whoever places it gives it the shape's aspect ratio.
#include "video_editor_minimal/src/video_edit.h"

#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QWidget>
#include <optional>

namespace velto {

class MediaPlayer;

struct VideoShape {
    VideoEdit::Mirror mirror = VideoEdit::Mirror::none;
    int turns = 0;
    std::optional<QRectF> crop{};

    // Width over height of the shaped picture, for a video of `size` (1 while it is unknown).
    double aspect(QSize size) const;
};

class ShapedVideo : public QWidget {
    Q_OBJECT
public:
    ShapedVideo(MediaPlayer* player, VideoShape shape, QWidget* parent = nullptr);

    void setShape(VideoShape shape);
    const VideoShape& shape() const { return shape_; }
    double aspect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<MediaPlayer> player_;
    VideoShape shape_;
};

// The largest rectangle of that aspect ratio centred in `room`.
QRectF fitted(const QRectF& room, double aspect);

}  // namespace velto
