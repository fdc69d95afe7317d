/*
 * Plays by arithmetic on the project clock: the position is from_ plus the time passed since
 * since_, multiplied by the rate. Playing, seeking and changing the rate set that pair anew, and
 * pausing freezes the position in from_. A periodic timer calls tick, which reports progress and
 * handles the end. Playing has no effect until open has succeeded. FakeMediaPlayers puts a factory
 * for such players into MediaPlayer::hooks and watches the players it makes without owning them.
 */
#include "media/src/fake_media_player.h"

#include "toolkit_core/src/clock.h"

#include <QColor>
#include <stdexcept>

namespace velto {

namespace {
constexpr std::chrono::milliseconds tickEvery{10};
}

FakeMediaPlayer::FakeMediaPlayer(Script script) : script_(std::move(script)) {}

QCoro::Task<> FakeMediaPlayer::open(MediaSource source) {
    source_ = source;
    if (script_.openTime.count() > 0) co_await delay(script_.openTime);
    // Thrown after the wait, so a failing open takes its time too and leaves the player
    // uninitialised.
    if (script_.failure) throw std::runtime_error(script_.failure->toStdString());
    initialised_ = true;
    emit changed();
}

std::chrono::microseconds FakeMediaPlayer::position() const {
    if (!playing_) return from_;
    const qint64 elapsed = Clock::nowUtc().micros() - since_.micros();
    // Two seconds at rate 1.5 move the position by three. The cap below is needed because the end
    // is noticed only at the next tick.
    const auto moved = std::chrono::microseconds(qint64(double(elapsed) * rate_));
    return std::min(from_ + moved, script_.length);
}

QImage FakeMediaPlayer::frame() const {
    if (!initialised_ || script_.videoSize.isEmpty()) return {};
    QImage picture(script_.videoSize, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    return picture;
}

void FakeMediaPlayer::restartFrom(std::chrono::microseconds position) {
    from_ = position;
    since_ = Clock::nowUtc();
}

void FakeMediaPlayer::play() {
    ++plays_;
    if (playing_ || !initialised_) return;
    // Playing again at the end starts over from zero.
    if (from_ >= script_.length) from_ = std::chrono::microseconds(0);
    restartFrom(from_);
    playing_ = true;
    ticks_ = Timer::periodic(tickEvery, [this] { tick(); }, this);
    emit changed();
}

void FakeMediaPlayer::pause() {
    ++pauses_;
    if (!playing_) return;
    // Read before playing_ is cleared, as position() returns the old from_ once the player is not
    // playing.
    from_ = position();
    playing_ = false;
    ticks_.cancel();
    emit changed();
}

void FakeMediaPlayer::seek(std::chrono::microseconds to) {
    seeks_.push_back(to);
    restartFrom(std::clamp(to, std::chrono::microseconds(0), script_.length));
    emit changed();
}

void FakeMediaPlayer::setVolume(double volume) {
    volume_ = volume;
    emit changed();
}

void FakeMediaPlayer::setRate(double rate) {
    // Settles the time played so far at the old rate. Otherwise a change from 1 to 2 after four
    // seconds would jump to eight.
    from_ = position();
    since_ = Clock::nowUtc();
    rate_ = rate;
}

void FakeMediaPlayer::tick() {
    if (position() < script_.length) {
        emit changed();
        return;
    }
    if (looping_) {
        restartFrom(std::chrono::microseconds(0));
        emit changed();
        return;
    }
    // The player already stands stopped at its end when completed goes out, so a listener that
    // calls play starts from zero.
    from_ = script_.length;
    playing_ = false;
    ticks_.cancel();
    emit changed();
    emit completed();
}

FakeMediaPlayers::FakeMediaPlayers(FakeMediaPlayer::Script script)
    : next(std::move(script)), scope_(MediaPlayer::hooks, {.factory = [this]() -> std::unique_ptr<MediaPlayer> {
                                          auto player = std::make_unique<FakeMediaPlayer>(next);
                                          made_.emplace_back(player.get());
                                          return player;
                                      }}) {}

}  // namespace velto
