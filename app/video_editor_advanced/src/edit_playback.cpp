/*
 * Drives the preview from a stopwatch: play() notes the playhead and the time, and each tick
 * derives the new playhead from them, skips cuts and lets sync() start or pause players. started_
 * holds the tracks already handled in this pass, so a player is sought and started once, not on
 * every tick; clearing it makes the next sync line them all up again. Sounds open asynchronously,
 * and each one's wish count tells a finished open whether it may still play.
 */
#include "video_editor_advanced/src/edit_playback.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "video_editor_advanced/src/edit_numbers.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Play at the very end starts again from the origin.
constexpr double kNearTheEnd = 0.05;
// An extended video stops on its last frame this long before its natural end.
constexpr double kLastFrame = 0.05;

std::chrono::microseconds millisecondsOf(double seconds) {
    return std::chrono::milliseconds(edit_numbers::wholeMillis(seconds));
}

// The end is exclusive, so of two tracks laid end to end only the later one is active at the
// joint.
bool activeAt(const EditTrack& track, double time) { return track.start <= time && time < track.end(); }

}  // namespace

EditPlayback::EditPlayback(const EditProject& project, QObject* parent) : QObject(parent), project_(project) {}

EditPlayback::~EditPlayback() = default;

void EditPlayback::setVideoPlayer(MediaPlayer* player) {
    videoPlayer_ = player;
    // Forgetting the video's id makes the next sync seek and start the new player in the middle of
    // a pass.
    if (project_.video) started_.erase(project_.video->id);
}

bool EditPlayback::videoReady() const { return videoPlayer_ && videoPlayer_->isInitialised(); }

qint64 EditPlayback::elapsedMillis() const {
    if (!clockStarted_) return 0;
    return (Clock::nowUtc().micros() - clockStarted_->micros()) / 1000;
}

// The pass starts with started_ empty, so the first tick seeks every active player to the
// playhead.
void EditPlayback::play() {
    if (project_.isEmpty() || playing_) return;
    if (playhead_ >= project_.endTime() - kNearTheEnd) playhead_ = project_.origin();
    clockBase_ = playhead_;
    clockStarted_ = Clock::nowUtc();
    playing_ = true;
    started_.clear();
    playTimer_ = Timer::periodic(tickEvery, [this] { tick(); }, this);
    emit changed();
}

void EditPlayback::stop() {
    playTimer_.cancel();
    clockStarted_.reset();
    if (playing_) {
        playing_ = false;
        pauseEveryPlayer();
        started_.clear();
    }
    emit changed();
}

void EditPlayback::seek(double time) {
    const bool wasPlaying = playing_;
    // Stopping first is required: play() returns at once while playing_ is set, and the clock
    // would keep its old base.
    if (wasPlaying) stop();
    playhead_ = std::clamp(time, project_.origin(), std::max(project_.origin(), project_.endTime()));
    if (videoPlayer_) {
        const double videoStart = project_.video ? project_.video->start : 0;
        videoPlayer_->seek(millisecondsOf(std::max(0.0, playhead_ - videoStart)));
    }
    emit changed();
    if (wasPlaying) play();
}

void EditPlayback::tick() {
    double at = clockBase_ + double(elapsedMillis()) / 1000.0;
    for (const TrimSection& cut : project_.keptCuts()) {
        if (at >= cut.start && at < cut.end) {
            // Moving the base carries the jump into later ticks. With base 0 and a cut from 2 to
            // 5, a tick at 2.01 adds 2.99 and goes on at 5. The cuts come sorted and merged, so
            // one pass over them is enough.
            clockBase_ += cut.end - at;
            at = cut.end;
            started_.clear();
            pauseEveryPlayer();
        }
    }
    if (at >= project_.endTime()) {
        playhead_ = project_.endTime();
        stop();
        return;
    }
    playhead_ = at;
    sync();
    emit changed();
}

void EditPlayback::sync() {
    syncVideo();
    for (const EditTrack& sound : project_.audio) {
        const bool active = activeAt(sound, playhead_);
        if (active && !started_.contains(sound.id)) {
            started_.insert(sound.id);
            startSound(sound);
        } else if (!active && started_.erase(sound.id)) {
            if (auto found = players_.find(sound.id); found != players_.end()) {
                ++found->second.wish;
                found->second.player->pause();
            }
        }
    }
}

void EditPlayback::syncVideo() {
    // A video that is not ready is not entered in started_, so a later tick starts it once it has
    // opened.
    if (!project_.video || !videoReady()) return;
    const EditTrack& video = *project_.video;
    const bool active = activeAt(video, playhead_);
    const double into = playhead_ - video.start;
    if (active && !started_.contains(video.id)) {
        started_.insert(video.id);
        // Inside the extended part the seek stops at the natural length, as there is no media
        // beyond it.
        videoPlayer_->seek(millisecondsOf(std::min(into, video.length)));
        videoPlayer_->play();
    } else if (!active && started_.erase(video.id)) {
        videoPlayer_->pause();
    } else if (active && into >= video.length - kLastFrame && videoPlayer_->isPlaying()) {
        // The id stays in started_, so the paused last frame holds until the extended end and the
        // video is not started again.
        videoPlayer_->pause();
    }
}

void EditPlayback::startSound(const EditTrack& sound) {
    SoundPlayer& entry = players_[sound.id];
    if (!entry.player) entry.player = MediaPlayer::create();
    double offset = playhead_ - sound.start;
    // An extended sound loops, so a start inside a later round wraps: 23 s into a 10 s sound
    // begins at 3 s.
    if (sound.extendedTo && sound.length > 0) offset = std::max(0.0, std::fmod(offset, sound.length));
    const auto from = millisecondsOf(offset);
    MediaPlayer* player = entry.player.get();
    player->setLooping(sound.extendedTo.has_value());
    // The gain may reach 2, but the preview plays at 1 at most.
    player->setVolume(std::clamp(sound.volume, 0.0, 1.0));
    const int wish = ++entry.wish;
    if (entry.openedPath == sound.path && player->isInitialised()) {
        player->seek(from);
        player->play();
        return;
    }
    entry.openedPath = sound.path;
    // Dropping the track destroys its player, perhaps while the open is pending; the guarded
    // pointer then reads null.
    QPointer<MediaPlayer> watched(player);
    const int id = sound.id;
    const QString path = sound.path;
    startOwnedTask(this, QStringLiteral("media edit"), [this, watched, id, wish, from, path]() -> QCoro::Task<> {
        auto opening = guarded(this, watched->open(MediaSource::of(path)));
        co_await opening;
        // Paused, dropped or started again while it opened: the newer wish decides.
        const auto found = players_.find(id);
        if (!watched || found == players_.end() || found->second.wish != wish) co_return;
        watched->seek(from);
        watched->play();
    });
}

void EditPlayback::pauseEveryPlayer() {
    if (videoPlayer_) videoPlayer_->pause();
    for (auto& [id, entry] : players_) {
        // Raising the wish keeps a sound that is still opening from playing after this pause.
        ++entry.wish;
        entry.player->pause();
    }
}

void EditPlayback::dropPlayer(int trackId) {
    players_.erase(trackId);
    // If the track is still in the project and active, the next tick of a running pass makes it a
    // new player.
    started_.erase(trackId);
}

void EditPlayback::dropPlayers() {
    players_.clear();
    started_.clear();
}

MediaPlayer* EditPlayback::playerOf(int trackId) const {
    const auto found = players_.find(trackId);
    return found == players_.end() ? nullptr : found->second.player.get();
}

}  // namespace velto
