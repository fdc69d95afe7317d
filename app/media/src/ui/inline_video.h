#pragma once
// The video player inside a page: a placeholder until the video is loaded (a tap loads it),
// then the picture with its seek bar, buttons and timed captions, and a full-screen page that
// drives the same player. Only one player of the app plays at a time (OnePlaying).
//
//     new InlineVideo({.load = [path] { return answer(path); }, .label = "Their video",
//                      .width = 220, .maxHeight = 400, .preload = true}, this);
#include "media/src/media_player.h"
#include "media/src/timed_words.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace velto {

class BusySpinner;
class VideoControls;
class VideoPicture;
class VideoScrubber;

class InlineVideo : public QWidget {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<std::optional<QString>>()>;
    struct Setup {
        // A local path, a "content:" address or a network address; none: nothing to play.
        Loader load{};
        QString label{};  // under the placeholder when there is no poster
        int width = 320;
        int maxHeight = 480;
        std::optional<QColor> labelColour{};
        bool loop = false;
        bool autoplay = false;
        bool preload = false;  // load without playing when first shown
        bool fullScreenOnPlay = false;
        std::optional<QList<TimedWords>> captions{};
        std::function<void()> onEnded{};
        std::function<void()> onFirstPlay{};
        // Builds the still shown in the placeholder.
        std::function<QWidget*(QWidget* parent)> poster{};
    };

    // Answers whether a call is on; a player then mixes its sound with the call's. Start-up fills it.
    struct Hooks {
        std::function<bool()> callInProgress;
        VELTO_HOOK_FIELDS(callInProgress)
    };
    static inline Hooks hooks;
    // Captions on every player, on at start and not stored.
    static ValueNotifier<bool>& showCaptions();

    explicit InlineVideo(Setup setup, QWidget* parent = nullptr);
    ~InlineVideo() override;

    void toggle();
    void setLoop(bool loop);

    MediaPlayer* controller() const { return controller_.get(); }
    bool isLoading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    bool hasEnded() const { return ended_; }
    QToolButton* placeholderButton() const { return placeholder_; }
    VideoControls* controls() const { return controls_; }
    VideoScrubber* scrubber() const { return scrubber_; }
    VideoPicture* picture() const { return picture_; }
    QString placeholderText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startWork(bool play);
    QCoro::Task<> start(bool play);
    void play();
    void changed();
    void settleAtEnd();
    void seekBy(int seconds);
    void toggleMute();
    QCoro::Task<> fullScreen();
    void buildPlayerView();
    void redraw();
    int pictureWidth() const;

    Setup setup_;
    std::unique_ptr<MediaPlayer> controller_;
    bool loading_ = false;
    std::optional<QString> error_;
    bool played_ = false;
    bool ended_ = false;
    bool settled_ = false;
    bool shownOnce_ = false;

    QStackedLayout* stack_;
    QWidget* placeholderView_;
    QToolButton* placeholder_;
    BusySpinner* spinner_;
    QLabel* placeholderLine_;
    QWidget* playerView_ = nullptr;
    VideoPicture* picture_ = nullptr;
    VideoScrubber* scrubber_ = nullptr;
    VideoControls* controls_ = nullptr;
};

// The picture of a player at its aspect ratio (16:9 until it is known), with a tap area that
// plays and pauses, the caption layers and a play sign while paused.
class VideoPicture : public QWidget {
    Q_OBJECT
public:
    VideoPicture(MediaPlayer* player, std::function<void()> onToggle, std::function<QList<TimedWords>()> captions,
                 QWidget* parent = nullptr);
    // Width over height of the player's picture, 16:9 when not above 0.
    static double aspectOf(const MediaPlayer* player);
    QString shownCaption() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<MediaPlayer> player_;
    std::function<void()> onToggle_;
    class VideoCaptionsOverlay* overlay_ = nullptr;
    class CaptionsButton* captionsButton_ = nullptr;
};

}  // namespace velto
