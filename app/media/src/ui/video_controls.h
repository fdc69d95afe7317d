#pragma once
// What sits under a playing video: the seek bar (VideoScrubber, which the video editors also use
// on their own players) and the row of buttons with the times (VideoControls), which keeps the
// buttons that fit its width.
#include "media/src/player_texts.h"
#include "toolkit_core/src/timestamp.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

class QLabel;
class QSlider;
class QToolButton;

namespace velto {

class LinearProgress;
class MediaPlayer;

class VideoScrubber : public QWidget {
    Q_OBJECT
public:
    // `themed`: the theme's colours; else light on the dark players (a red played part).
    VideoScrubber(MediaPlayer* player, bool showTimes, bool themed, QWidget* parent = nullptr);

    QSlider* slider() const { return slider_; }
    bool showsProgressBar() const;
    // Redraws from the player (on every change of it).
    void redraw();

private:
    void seekTo(int value);

    QPointer<MediaPlayer> player_;
    bool showTimes_;
    QSlider* slider_;
    LinearProgress* progress_;
    QLabel* start_ = nullptr;
    QLabel* end_ = nullptr;
    std::optional<double> dragValue_;
    Timestamp lastSeek_ = Timestamp::fromMillis(946684800000);  // 2000-01-01
};

class VideoControls : public QWidget {
    Q_OBJECT
public:
    // `fullScreenButton`: a button that asks for the full-screen player.
    explicit VideoControls(bool fullScreenButton, QWidget* parent = nullptr);

    void show(bool playing, bool muted, const QString& times);
    const VideoControlsLayout& shownLayout() const { return layout_; }
    QToolButton* button(VideoButton which) const { return buttons_.at(which); }
    QString times() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void toggleTapped();
    void muteTapped();
    void backTapped();
    void forwardTapped();
    void fullScreenTapped();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* makeButton(VideoButton which, void (VideoControls::*tapped)());
    void place();

    bool hasFullScreen_;
    std::map<VideoButton, QToolButton*> buttons_;
    QLabel* times_;
    VideoControlsLayout layout_;
    bool playing_ = false;
    bool muted_ = false;
};

}  // namespace velto
