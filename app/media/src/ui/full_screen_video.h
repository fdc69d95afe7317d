#pragma once
// A video on a page of its own: the same player as the inline one, which keeps it, so closing
// this page leaves the video playing or paused as it was.
#include "media/src/timed_words.h"

#include "ui/src/dark_media_page.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace velto {

class MediaPlayer;
class MediaTopBar;
class VideoControls;
class VideoPicture;

class FullScreenVideo : public DarkMediaPage {
    Q_OBJECT
public:
    FullScreenVideo(MediaPlayer* player, std::function<void()> onToggle,
                    std::function<QList<TimedWords>()> captions, QWidget* parent = nullptr);

    VideoControls* controls() const { return controls_; }

private:
    void redraw();

    QPointer<MediaPlayer> player_;
    VideoPicture* picture_;
    VideoControls* controls_;
};

}  // namespace velto
