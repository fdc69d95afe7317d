/*
 * Shows a placeholder with a play button, swaps in a player view once the video has opened, and
 * paints the video frames. start() loads the source, opens a player, moves it into controller_ and
 * calls buildPlayerView(), so a filled controller_ means that the video is ready, and the playback
 * controls do nothing before that. The player's changed signal runs through changed(), which
 * notices the end and calls redraw(). VideoPicture paints the current frame both here and on the
 * full-screen page, over the same player.
 */
#include "media/src/ui/inline_video.h"

#include "media/src/player_texts.h"
#include "media/src/ui/full_screen_video.h"
#include "media/src/ui/video_captions.h"
#include "media/src/ui/video_controls.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/velto_icons.h"
#include "toolkit/src/ui/flush_layouts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// How far before the end a finished video rests. play() uses the same margin to decide whether to
// start over, so the two must stay equal.
constexpr milliseconds restBeforeEnd{100};
// The height under the picture taken by the seek bar and the buttons.
constexpr int controlsHeight = 120;
// Shapes the placeholder box, and stands in for the picture until the player knows its real size.
constexpr double defaultAspect = 16.0 / 9.0;

}  // namespace

// One switch for the whole program, on at first: a change made at one video holds for the others.
ValueNotifier<bool>& InlineVideo::showCaptions() {
    static ValueNotifier<bool> shown(true);
    return shown;
}

InlineVideo::InlineVideo(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
    const Theme& theme = Theme::of(parent);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    placeholderView_ = new QWidget(this);
    QVBoxLayout* column = flushColumn(placeholderView_, theme.metrics.spacing.xs);
    placeholder_ = new QToolButton(placeholderView_);
    placeholder_->setAccessibleName(QStringLiteral("Play video"));
    placeholder_->setToolTip(QStringLiteral("Play"));
    placeholder_->setCursor(Qt::PointingHandCursor);
    placeholder_->setIconSize(QSize(48, 48));
    // A width of 320 gives a box 180 high.
    const int boxHeight = int(setup_.width / defaultAspect);
    placeholder_->setFixedSize(setup_.width, boxHeight);
    if (setup_.poster) {
        auto* poster = setup_.poster(placeholder_);
        poster->setGeometry(0, 0, setup_.width, boxHeight);
        // The poster covers the button as its child, so clicks have to pass through it to reach
        // the button.
        poster->setAttribute(Qt::WA_TransparentForMouseEvents);
        poster->lower();
        placeholder_->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    } else {
        placeholder_->setStyleSheet(QStringLiteral("QToolButton { background: %2; border: none; border-radius: %1px; }")
                                        .arg(theme.metrics.radius.medium)
                                        .arg(FixedRoles::media.placeholder.name()));
    }
    placeholder_->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("play_circle"), 48, FixedRoles::media.ink)));
    connect(placeholder_, &QToolButton::clicked, this, [this] { startWork(true); });
    spinner_ = new BusySpinner(36, 3, FixedRoles::media.ink, placeholder_);
    // Centres the spinner by hand, as no layout manages it: in a box of 320 by 180 it starts at
    // 142, 72.
    spinner_->setGeometry((setup_.width - 36) / 2, (boxHeight - 36) / 2, 36, 36);
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner_->hide();
    column->addWidget(placeholder_);
    placeholderLine_ = new QLabel(placeholderView_);
    placeholderLine_->setWordWrap(true);
    theme.text.bodySmall.applyTo(placeholderLine_);
    column->addWidget(placeholderLine_);
    column->addStretch();
    stack_->addWidget(placeholderView_);
    setFixedWidth(setup_.width);
    redraw();
}

// The pause callback held by OnePlaying captures this object and must not outlive it.
InlineVideo::~InlineVideo() { OnePlaying::release(this); }

void InlineVideo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again whenever the widget returns to the screen; only the first may start
    // work. Autoplay outranks preload, which opens the video without playing it.
    if (shownOnce_) return;
    shownOnce_ = true;
    if (setup_.autoplay) {
        startWork(true);
    } else if (setup_.preload) {
        startWork(false);
    }
}

void InlineVideo::startWork(bool play) {
    startOwnedTask(this, QStringLiteral("video"), [this, play]() -> QCoro::Task<> { co_await start(play); });
}

QCoro::Task<> InlineVideo::start(bool play) {
    // Allows one load at a time and one player in all. loading_ is set before the first wait, so a
    // second call made meanwhile ends here. After a failed load both conditions are false again
    // and a click retries.
    if (loading_ || controller_) co_return;
    loading_ = true;
    error_.reset();
    redraw();
    try {
        auto reading = guarded(this, setup_.load());
        std::optional<QString> answer = co_await reading;
        // Having nothing to play is not an error: the placeholder returns without a message.
        if (!answer) {
            loading_ = false;
            redraw();
            co_return;
        }
        MediaSource source = MediaSource::of(*answer);
        // An empty hook counts as no call in progress.
        source.mixWithOthers = hooks.callInProgress && hooks.callInProgress();
        // Owned here from the start, so a page closed while it opens releases it.
        std::unique_ptr<MediaPlayer> opening = MediaPlayer::create();
        MediaPlayer* player = opening.get();
        auto openingTask = guarded(this, player->open(source));
        co_await openingTask;
        if (setup_.loop) player->setLooping(true);
        // changed() uses controller_ without a check, so the signal is connected only after
        // opening, with no wait between this line and the move that fills controller_.
        connect(player, &MediaPlayer::changed, this, &InlineVideo::changed);
        controller_ = std::move(opening);
        loading_ = false;
        buildPlayerView();
        redraw();
        if (play) {
            this->play();
            if (setup_.fullScreenOnPlay) co_await fullScreen();
        }
    } catch (const std::exception& failure) {
        loading_ = false;
        error_ = couldNotPlayText(failure);
        redraw();
    }
}

void InlineVideo::play() {
    if (!controller_) return;
    // With a length of 10,000 ms, playing from 9,900 or later starts at 0, which covers the place
    // where settleAtEnd() leaves the picture. A clip of 100 ms or less starts at 0 on each play.
    if (controller_->position() >= controller_->length() - restBeforeEnd) controller_->seek(microseconds(0));
    // Lets the end of this new run settle again.
    settled_ = false;
    OnePlaying::take(this, [this] {
        if (controller_ && controller_->isPlaying()) controller_->pause();
    });
    controller_->play();
    // onFirstPlay goes out once in the widget's life, however often the video is paused and
    // resumed.
    if (!played_) {
        played_ = true;
        if (setup_.onFirstPlay) setup_.onFirstPlay();
    }
}

void InlineVideo::toggle() {
    if (!controller_) return;
    if (controller_->isPlaying()) {
        controller_->pause();
    } else {
        // Goes through play() and not straight to the player, so that the rewind at the end and
        // the OnePlaying claim also apply here.
        play();
    }
}

// Works before the video is open too: the value waits in setup_ until start() applies it. Turning
// looping on clears ended_, so an end reached after it is turned off again is reported anew.
void InlineVideo::setLoop(bool loop) {
    setup_.loop = loop;
    if (loop) ended_ = false;
    if (controller_) controller_->setLooping(loop);
}

void InlineVideo::changed() {
    MediaPlayer& player = *controller_;
    // The length must be known, or a stopped player at 0 of 0 would count as finished. ended_
    // makes onEnded go out once; a replay does not clear it. The check has to run before
    // settleAtEnd(), which moves the position back below the length.
    if (!ended_ && !setup_.loop && player.isInitialised() && player.length().count() > 0 && !player.isPlaying() &&
        player.position() >= player.length()) {
        ended_ = true;
        if (setup_.onEnded) setup_.onEnded();
    }
    if (!setup_.loop) settleAtEnd();
    redraw();
}

void InlineVideo::settleAtEnd() {
    MediaPlayer& player = *controller_;
    // Clips no longer than the resting margin are left where they stop, since the seek target
    // would be 0 or negative.
    if (settled_ || !player.isInitialised() || player.length() <= restBeforeEnd || player.isPlaying() ||
        player.position() < player.length())
        return;
    // Rest on the picture just before the end; the next play starts from the beginning.
    settled_ = true;
    // The flag is set before this call because pause() and seek() can signal a change and lead
    // back into this method.
    player.pause();
    // For a length of 10,000 ms the picture rests at 9,900.
    player.seek(player.length() - restBeforeEnd);
}

void InlineVideo::seekBy(int seconds) {
    if (controller_ && controller_->isInitialised()) seekWithin(*controller_, seconds);
}

void InlineVideo::toggleMute() {
    // The full-screen page's button follows the same rule on the same player, so either one can
    // undo the other's mute.
    if (controller_) controller_->setVolume(controller_->volume() != 0 ? 0 : 1);
}

QCoro::Task<> InlineVideo::fullScreen() {
    if (!controller_) co_return;
    Navigator* navigator = Navigator::of(this);
    if (!navigator) co_return;
    // The page borrows this pointer while controller_ goes on owning the player. Its play button
    // calls toggle() here, so replay and first-play handling work the same on both pages.
    MediaPlayer* player = controller_.get();
    const QList<TimedWords> cues = setup_.captions.value_or(QList<TimedWords>());
    auto route = PageRoute::of([this, player, cues] {
        return new FullScreenVideo(player, [this] { toggle(); }, [cues] { return cues; });
    });
    route->setFullScreen(true);
    auto pushing = guarded(this, navigator->push(std::move(route)));
    co_await pushing;
}

int InlineVideo::pictureWidth() const {
    const double aspect = VideoPicture::aspectOf(controller_.get());
    // Narrows tall videos so that picture and controls fit into maxHeight. With 480 there are 360
    // left for the picture: a 9:16 video gets 202 wide, and a 16:9 one 640, if setup_.width is
    // larger than that. A maxHeight of 120 or less gives no positive result and falls back to the
    // full width.
    const double fitting = (setup_.maxHeight - controlsHeight) * aspect;
    if (fitting > 0 && fitting < setup_.width) return int(fitting);
    return setup_.width;
}

void InlineVideo::buildPlayerView() {
    playerView_ = new QWidget(this);
    // The name ties the style rule to this one widget; a bare rule would pass the background and
    // radius on to the children.
    playerView_->setObjectName(QStringLiteral("inlineVideoPlayer"));
    playerView_->setStyleSheet(QStringLiteral("#inlineVideoPlayer { background: %2; border-radius: %1px; }")
                                   .arg(Theme::of(this).metrics.radius.medium)
                                   .arg(FixedRoles::media.background.name()));
    playerView_->setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout* column = flushColumn(playerView_);
    MediaPlayer* player = controller_.get();
    const QList<TimedWords> cues = setup_.captions.value_or(QList<TimedWords>());
    picture_ = new VideoPicture(player, [this] { toggle(); }, [cues] { return cues; }, playerView_);
    column->addWidget(picture_);
    scrubber_ = new VideoScrubber(player, false, false, playerView_);
    column->addWidget(scrubber_);
    controls_ = new VideoControls(true, playerView_);
    connect(controls_, &VideoControls::toggleTapped, this, [this] { toggle(); });
    connect(controls_, &VideoControls::muteTapped, this, [this] { toggleMute(); });
    connect(controls_, &VideoControls::backTapped, this, [this] { seekBy(-5); });
    connect(controls_, &VideoControls::forwardTapped, this, [this] { seekBy(5); });
    // fullScreen() is a coroutine that waits on the pushed page, so the tap starts it as a task of
    // its own.
    connect(controls_, &VideoControls::fullScreenTapped, this, [this] {
        startOwnedTask(this, QStringLiteral("full screen"), [this]() -> QCoro::Task<> { co_await fullScreen(); });
    });
    column->addWidget(controls_);
    stack_->addWidget(playerView_);
    // The placeholder view stays in the stack unseen, and redraw() stops updating it from here on.
    stack_->setCurrentWidget(playerView_);
}

void InlineVideo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // redraw() fixes this widget's width, and the resize that follows gives the player view the
    // same one.
    if (playerView_) playerView_->setFixedWidth(pictureWidth());
}

// Empty as well once the player view is in front, because the line is then hidden along with its
// page.
QString InlineVideo::placeholderText() const { return placeholderLine_->isVisible() ? placeholderLine_->text() : QString(); }

void InlineVideo::redraw() {
    if (controller_ && controls_) {
        // Worked out at each change, as the video's size may become known only after the view was
        // built.
        setFixedWidth(pictureWidth());
        controls_->show(controller_->isPlaying(), controller_->volume() == 0,
                        videoTimes(controller_->position(), controller_->length()));
        picture_->update();
        return;
    }
    const Theme& theme = Theme::of(this);
    spinner_->setVisible(loading_);
    // The play icon gives way while loading, so the spinner does not turn on top of it.
    placeholder_->setIcon(loading_ ? QIcon() : QIcon(VeltoIcons::pixmap(QStringLiteral("play_circle"), 48, FixedRoles::media.ink)));
    QString line;
    QColor colour = setup_.labelColour.value_or(theme.scheme.onSurface);
    // An error outranks the label, and the label appears only where no poster is set. With
    // neither, the line is hidden and takes no room.
    if (error_) {
        line = *error_;
        colour = theme.scheme.error;
    } else if (!setup_.poster) {
        line = setup_.label;
    }
    placeholderLine_->setText(line);
    placeholderLine_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    placeholderLine_->setVisible(!line.isEmpty());
}

VideoPicture::VideoPicture(MediaPlayer* player, std::function<void()> onToggle,
                           std::function<QList<TimedWords>()> captions, QWidget* parent)
    : QWidget(parent), player_(player), onToggle_(std::move(onToggle)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    // The captions are asked for once, here, so later changes to them are not picked up. Without
    // any, overlay_ and captionsButton_ are not created, which is why the other methods test them.
    const QList<TimedWords> cues = captions ? captions() : QList<TimedWords>();
    if (!cues.isEmpty()) {
        overlay_ = new VideoCaptionsOverlay(player, cues, this);
        captionsButton_ = new CaptionsButton(this);
    }
    // update() schedules a repaint, so several changes in quick succession can share one.
    // qOverload picks the form without arguments.
    if (player_) connect(player_, &MediaPlayer::changed, this, qOverload<>(&QWidget::update));
}

double VideoPicture::aspectOf(const MediaPlayer* player) {
    if (!player) return defaultAspect;
    const QSize size = player->videoSize();
    // A size that is not known yet falls back to the default, which also keeps zero out of the
    // division.
    if (size.width() <= 0 || size.height() <= 0) return defaultAspect;
    return double(size.width()) / size.height();
}

QString VideoPicture::shownCaption() const { return overlay_ ? overlay_->shownText() : QString(); }

// Keeps the shape of the video for the layout: a 16:9 video laid out 640 wide asks for a height of
// 360.
int VideoPicture::heightForWidth(int width) const { return int(width / aspectOf(player_)); }

void VideoPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (overlay_) overlay_->setGeometry(rect());
    // A 32 px square, 4 px from the top and right edges.
    if (captionsButton_) captionsButton_->setGeometry(width() - 36, 4, 32, 32);
}

void VideoPicture::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the picture does nothing, so a press can be called off by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onToggle_) onToggle_();
}

void VideoPicture::paintEvent(QPaintEvent*) {
    const MediaSurface& media = FixedRoles::media;
    QPainter painter(this);
    // Fills the whole area first; where the frame has another shape, this shows as bars beside or
    // above it.
    painter.fillRect(rect(), media.background);
    if (!player_) return;
    const QImage frame = player_->frame();
    if (!frame.isNull()) {
        // A 1920 by 1080 frame in a 400 by 400 widget is drawn 400 by 225, with 87.5 px left free
        // above and below.
        const QSizeF drawn = QSizeF(frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), frame);
    }
    // The badge is drawn over the frame whenever the player is not playing, even if there is no
    // frame yet. The icon sits 10 px inside the 56 px circle and so measures 36 px.
    if (!player_->isPlaying()) {
        const QRectF badge((width() - 56) / 2.0, (height() - 56) / 2.0, 56, 56);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(media.buttonBackdrop);
        painter.drawEllipse(badge);
        VeltoIcons::paint(painter, badge.adjusted(10, 10, -10, -10), QStringLiteral("play_arrow"), media.ink);
    }
}

}  // namespace velto
