/*
 * Picks the player and the source kind for a piece of media and keeps the process-wide record of
 * who plays. That record is one static without a lock, so take, release and current belong on one
 * thread.
 */
#include "media/src/media_player.h"

#include "media/src/qt_media_player.h"

namespace velto {

MediaSource MediaSource::of(const QString& text) {
    MediaSource source;
    source.address = text;
    if (text.startsWith(QLatin1String("blob:")) || text.startsWith(QLatin1String("http")))
        source.kind = Kind::network;
    else if (text.startsWith(QLatin1String("content:")))
        source.kind = Kind::content;
    return source;
}

std::unique_ptr<MediaPlayer> MediaPlayer::create() {
    if (hooks.factory) return hooks.factory();
    return std::make_unique<QtMediaPlayer>();
}

namespace {

struct PlayingNow {
    const void* current = nullptr;
    std::function<void()> stopCurrent;
};

PlayingNow& playingNow() {
    static PlayingNow state;
    return state;
}

}  // namespace

void OnePlaying::take(const void* owner, std::function<void()> stop) {
    PlayingNow& now = playingNow();
    if (now.current == owner) {
        now.stopCurrent = std::move(stop);
        return;
    }
    // The new owner is recorded before the old stop runs: if that stop calls release for its own
    // owner, the owner no longer matches and the new entry survives.
    std::function<void()> previous = std::move(now.stopCurrent);
    now.current = owner;
    now.stopCurrent = std::move(stop);
    if (previous) previous();
}

void OnePlaying::release(const void* owner) {
    PlayingNow& now = playingNow();
    if (now.current != owner) return;
    now.current = nullptr;
    now.stopCurrent = nullptr;
}

const void* OnePlaying::current() { return playingNow().current; }

}  // namespace velto
