/*
 * Lays out a dark page with a title bar, picture, scrubber and buttons around a player it does not
 * own. Buttons act on the player or call onToggle, and the player's changed signal brings the
 * result back through redraw(). The player sits in a QPointer, which turns null when the player is
 * destroyed, so the code here checks it before use.
 */
#include "media/src/ui/full_screen_video.h"

#include "media/src/media_player.h"
#include "media/src/player_texts.h"
#include "media/src/ui/inline_video.h"
#include "media/src/ui/media_top_bar.h"
#include "media/src/ui/video_controls.h"

#include <QVBoxLayout>

namespace velto {

FullScreenVideo::FullScreenVideo(MediaPlayer* player, std::function<void()> onToggle,
                                 std::function<QList<TimedWords>()> captions, QWidget* parent)
    : DarkMediaPage(parent), player_(player) {
    QVBoxLayout* column = this->column();
    auto* bar = new MediaTopBar(this, this);
    bar->setTitle(QStringLiteral("Video"), QStringLiteral("Video"), QString());
    column->addWidget(bar);
    // onToggle is copied here because the button's lambda below needs it too; captions has no
    // later use and is moved.
    picture_ = new VideoPicture(player, onToggle, std::move(captions), this);
    picture_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(picture_, 1);
    column->addWidget(new VideoScrubber(player, false, false, this));
    controls_ = new VideoControls(false, this);
    connect(controls_, &VideoControls::toggleTapped, this, [onToggle] {
        if (onToggle) onToggle();
    });
    connect(controls_, &VideoControls::muteTapped, this, [this] {
        // The earlier volume is not remembered: from 0.4 the first press gives 0 and the second
        // gives 1.
        if (player_) player_->setVolume(player_->volume() != 0 ? 0 : 1);
    });
    connect(controls_, &VideoControls::backTapped, this, [this] {
        if (player_) seekWithin(*player_, -5);
    });
    connect(controls_, &VideoControls::forwardTapped, this, [this] {
        if (player_) seekWithin(*player_, 5);
    });
    column->addWidget(controls_);
    if (player_) connect(player_, &MediaPlayer::changed, this, &FullScreenVideo::redraw);
    // Fills the controls at once, as a paused player may not signal a change for a long time.
    redraw();
}

void FullScreenVideo::redraw() {
    if (!player_) return;
    controls_->show(player_->isPlaying(), player_->volume() == 0, videoTimes(player_->position(), player_->length()));
}

}  // namespace velto
