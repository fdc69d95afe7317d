#pragma once
// A player without sound or pictures for tests: it plays on the project clock, so a test on
// virtual time moves its position, reaches its end and loops by advancing the clock. It counts
// what was asked of it. FakeMediaPlayers installs the player factory for its lifetime.
#include "media/src/media_player.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QPointer>
#include <optional>
#include <vector>

namespace velto {

class FakeMediaPlayer : public MediaPlayer {
    Q_OBJECT
public:
    struct Script {
        std::chrono::microseconds length = std::chrono::seconds(60);
        QSize videoSize{};  // empty: a sound
        std::optional<QString> failure{};        // open throws this text
        std::chrono::milliseconds openTime{0};   // open takes this long
    };

    explicit FakeMediaPlayer(Script script);

    QCoro::Task<> open(MediaSource source) override;
    bool isInitialised() const override { return initialised_; }
    bool isPlaying() const override { return playing_; }
    std::chrono::microseconds position() const override;
    std::chrono::microseconds length() const override { return initialised_ ? script_.length : std::chrono::microseconds(0); }
    double volume() const override { return volume_; }
    QSize videoSize() const override { return initialised_ ? script_.videoSize : QSize(); }
    QImage frame() const override;

    void play() override;
    void pause() override;
    void seek(std::chrono::microseconds to) override;
    void setVolume(double volume) override;
    void setRate(double rate) override;
    void setLooping(bool looping) override { looping_ = looping; }

    const std::optional<MediaSource>& source() const { return source_; }
    int plays() const { return plays_; }
    int pauses() const { return pauses_; }
    const std::vector<std::chrono::microseconds>& seeks() const { return seeks_; }
    double rate() const { return rate_; }
    bool looping() const { return looping_; }

private:
    void tick();
    void restartFrom(std::chrono::microseconds position);

    Script script_;
    std::optional<MediaSource> source_;
    bool initialised_ = false;
    bool playing_ = false;
    bool looping_ = false;
    double volume_ = 1.0;
    double rate_ = 1.0;
    std::chrono::microseconds from_{0};  // the position at `since`
    Timestamp since_;
    Timer ticks_;
    int plays_ = 0;
    int pauses_ = 0;
    std::vector<std::chrono::microseconds> seeks_;
};

class FakeMediaPlayers {
public:
    explicit FakeMediaPlayers(FakeMediaPlayer::Script script = {});

    // The script of the players made from now on.
    FakeMediaPlayer::Script next;
    // Every player made, in order (null once destroyed).
    const std::vector<QPointer<FakeMediaPlayer>>& made() const { return made_; }
    FakeMediaPlayer* last() const { return made_.empty() ? nullptr : made_.back().data(); }

private:
    std::vector<QPointer<FakeMediaPlayer>> made_;
    ScopedRestore<MediaPlayer::Hooks> scope_;
};

}  // namespace velto
