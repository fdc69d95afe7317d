#pragma once
// The simple editor's preview: the video mirrored, turned and cropped as the edit says, in the
// shape's aspect ratio and as large as the room allows, with the word overlays over it and a
// round play button while it is paused. A tap on the picture asks to play or pause.
#include "video_editor_minimal/src/ui/shaped_video.h"
#include "video_editor_minimal/src/ui/words_layer.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace velto {

class MediaPlayer;

class EditPreview : public QWidget {
    Q_OBJECT
public:
    EditPreview(MediaPlayer* player, QWidget* parent = nullptr);

    void showEdit(const VideoEdit& edit);
    ShapedVideo* video() const { return video_; }
    WordsLayer* words() const { return words_; }
    QToolButton* playButton() const { return play_; }
    // The view the picture fills.
    QRect viewRect() const;

signals:
    void toggled();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();

    QPointer<MediaPlayer> player_;
    ShapedVideo* video_;
    WordsLayer* words_;
    QToolButton* play_;
};

}  // namespace velto
