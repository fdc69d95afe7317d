/*
 * Drives the quick look from one clock: each tick works out the play head, redraws the canvas and
 * play row, then checks which video clip lies under it. Song and video open in tasks that can
 * finish after a stop or a change of clip, so both look at the current state again before they
 * start playing. videoKey_ names the clip the video player is meant for, and is set before that
 * player exists. The live picture covers the canvas only while that player is open and matches the
 * clip under the play head.
 */
#include "create/src/ui/create_studio_preview.h"

#include "create/src/create_helpers.h"
#include "create/src/create_media_sources.h"
#include "create/src/ui/create_frame_view.h"
#include "create/src/ui/create_studio_canvas_view.h"
#include "create/src/ui/create_studio_play_row.h"
#include "media/src/media_player.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Where a preview starts again from the beginning: this close to the end.
constexpr double nearTheEnd = 0.05;

// Rounds to the nearest millisecond: 1.2346 seconds becomes 1235 ms.
std::chrono::microseconds wholeMillis(double seconds) {
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

}  // namespace

// The picture of the video clip playing now, as its clip sets it: covering the frame, cut at
// its edges, or fitted inside it on black.
class CreateStudioPreview::LiveVideo : public QWidget {
public:
    explicit LiveVideo(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QStringLiteral("Video playing"));
    }
    // Called on each live redraw, so it repaints only when the fit or the player changes. The old
    // player is disconnected first, so its later changes no longer repaint this widget.
    void follow(MediaPlayer* player, bool fill = false) {
        if (fill != fill_) {
            fill_ = fill;
            update();
        }
        if (player == player_) return;
        if (player_) disconnect(player_, nullptr, this, nullptr);
        player_ = player;
        if (player_) connect(player_, &MediaPlayer::changed, this, qOverload<>(&QWidget::update));
        update();
    }
    MediaPlayer* player() const { return player_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), FixedRoles::media.background);
        if (!player_) return;
        const QImage frame = player_->frame();
        if (frame.isNull()) return;
        // For a frame of 1600 by 800 in a widget of 400 by 600, filling gives 1200 by 600 drawn
        // from x = -400, and fitting gives 400 by 200 drawn from y = 200 with black above and
        // below.
        const QSize shown = frame.size().scaled(size(), fill_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        painter.setClipRect(rect());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), frame);
    }

private:
    // Does not own the player: it turns null when the preview lets the player go, and the widget
    // then paints plain black.
    QPointer<MediaPlayer> player_;
    bool fill_ = false;
};

// Keeps references, not copies, so the project, folder, place and widgets must outlive the
// preview, and edits to the project are seen at the next tick.
CreateStudioPreview::CreateStudioPreview(const QWidget& page, const CreateProject& project, const QString& folder,
                                         CreateStudioPlace& place, CreateStudioCanvas& canvas, CreateStudioPlayRow& playRow)
    : page_(page), project_(project), folder_(folder), place_(place), canvas_(canvas), playRow_(playRow) {}

void CreateStudioPreview::play() {
    if (project_.clips.empty() || playing_) return;
    // In a post of 10 seconds a play head at 9.97 goes back to 0, as there would be next to
    // nothing left to play.
    if (place_.playHead >= project_.total() - nearTheEnd) place_.playHead = 0;
    playFrom_ = place_.playHead;
    // Must be set before the tasks start: startMusic gives up after opening when it finds playing_
    // false, and showPlaying draws the button from it.
    playing_ = true;
    clock_.start([this](std::chrono::microseconds elapsed) { tick(elapsed); }, this);
    if (project_.music) startOwnedTask(this, QStringLiteral("create music"), [this, at = place_.playHead] { return startMusic(at); });
    showPlaying();
    followVideo();
}

// playing_ goes first, so the redraw at the end brings back the canvas's own frame and the play
// icon, and a player still opening will not start. The players are paused and kept.
void CreateStudioPreview::stop() {
    if (!playing_) return;
    playing_ = false;
    clock_.stop();
    if (music_) music_->pause();
    if (video_) video_->pause();
    if (page_.isVisible()) showPlaying();
}

// The play head is the start point plus the elapsed time, not a sum of steps, so rounding does not
// build up. Started at 2.5 with 1234567 microseconds gone, it stands at 3.734.
void CreateStudioPreview::tick(std::chrono::microseconds elapsed) {
    const double at = playFrom_ + double(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) / 1000;
    if (at >= project_.total()) {
        // stop redraws at the last play head, so the jump back to the start needs a redraw of its
        // own.
        stop();
        place_.playHead = 0;
        showPlaying();
        return;
    }
    place_.playHead = at;
    showPlaying();
    followVideo();
}

// Only the frame and the play row: the strip, chips and tools stay as they are while it plays.
void CreateStudioPreview::showPlaying() {
    canvas_.present(project_, folder_, place_.playHead);
    // The player's own picture shows only while it plays the clip under the play head.
    const std::optional<CreateClipAt> at = project_.clipAt(place_.playHead);
    // The key is compared as well as the kind, because the play head may have reached the next
    // clip while video_ still holds the player of the one before.
    const bool live = playing_ && at && at->clip->kind == ClipKind::video && video_ && video_->isInitialised() &&
                      videoKey_ == at->clip->id + QLatin1Char(':') + at->clip->file;
    if (live) {
        if (!live_) live_ = new LiveVideo(canvas_.frameView());
        live_->follow(video_.get(), at->clip->fill);
        if (!live_->isVisible()) canvas_.frameView()->setLiveVideo(live_);
    } else if (live_ && live_->isVisible()) {
        // The player is dropped before the widget is taken off the canvas, so a hidden widget
        // stays tied to none. The widget itself is kept for the next video clip.
        live_->follow(nullptr);
        canvas_.frameView()->setLiveVideo(nullptr);
    }
    playRow_.present(place_.playHead, project_.total(), playing_, !project_.clips.empty());
}

QCoro::Task<> CreateStudioPreview::startMusic(double at) {
    // Copied because the coroutine waits below, and the project's music may be changed or removed
    // meanwhile.
    const CreateMusic song = *project_.music;
    try {
        if (!music_) music_ = std::shared_ptr<MediaPlayer>(MediaPlayer::create());
        std::shared_ptr<MediaPlayer> player = music_;
        auto opening = guarded(this, player->open(createSoundSource(createPath(folder_, song.file))));
        co_await opening;
        // The look may have been stopped while the song was opening; starting it now would leave
        // music playing with the picture still.
        if (player != music_ || !playing_) co_return;
        player->setVolume(std::clamp(song.volume, 0.0, 1.0));
        player->seek(wholeMillis(createSongAt(song, at)));
        player->play();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("create: music: ") + QString::fromUtf8(error.what()));
    }
}

// Runs after each tick, so the usual case, the same clip as before, must stay cheap: it only
// starts an open player that is paused. A new key drops the old player and opens another.
void CreateStudioPreview::followVideo() {
    const std::optional<CreateClipAt> at = project_.clipAt(place_.playHead);
    if (!at || at->clip->kind != ClipKind::video) {
        if (video_ && video_->isPlaying()) video_->pause();
        return;
    }
    const CreateClip& clip = *at->clip;
    const QString key = clip.id + QLatin1Char(':') + clip.file;
    if (key == videoKey_) {
        if (playing_ && video_ && video_->isInitialised() && !video_->isPlaying()) video_->play();
        return;
    }
    // Set before the opening starts, so the ticks that come meanwhile do not open the same clip
    // again. It also stays after a failed opening, which is therefore not tried anew on each tick.
    videoKey_ = key;
    video_.reset();
    // The place in the file counts from its own beginning: a clip trimmed by 2 seconds, with the
    // play head 1.5 seconds into it, opens at 3.5.
    startOwnedTask(this, QStringLiteral("create video"),
                   [this, key, path = createPath(folder_, clip.file), volume = clip.volume, from = clip.trimStart + at->offset] {
                       return openVideo(key, path, volume, from);
                   });
}

QCoro::Task<> CreateStudioPreview::openVideo(QString key, QString path, double volume, double at) {
    try {
        std::shared_ptr<MediaPlayer> player(MediaPlayer::create());
        auto opening = guarded(this, player->open(createSoundSource(path)));
        co_await opening;
        // A player made for a clip that is no longer under the play head is let go.
        if (key != videoKey_) co_return;
        player->setVolume(std::clamp(volume, 0.0, 1.0));
        player->seek(wholeMillis(at));
        // stop cannot pause this player while it is opening, as video_ does not hold it yet, so
        // the check is made here. It is kept even when paused.
        if (playing_) player->play();
        video_ = std::move(player);
        showPlaying();
    } catch (const std::exception& error) {
        // A failure is only logged: video_ stays empty, so the canvas goes on showing its own
        // frame for the clip.
        debugLine(QStringLiteral("create: video: ") + QString::fromUtf8(error.what()));
    }
}

bool CreateStudioPreview::showsLiveVideo() const { return live_ && live_->isVisible() && live_->player() == video_.get(); }

}  // namespace velto
