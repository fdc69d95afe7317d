#pragma once
// The app's player: Qt Multimedia's QMediaPlayer with an audio output and a video sink, whose
// reports arrive on the UI loop.
#include "media/src/media_player.h"
#include "toolkit_core/src/tasks.h"

#include <QMediaPlayer>
#include <memory>

class QAudioOutput;
class QVideoSink;

namespace velto {

class QtMediaPlayer : public MediaPlayer {
    Q_OBJECT
public:
    QtMediaPlayer();
    ~QtMediaPlayer() override;

    QCoro::Task<> open(MediaSource source) override;
    bool isInitialised() const override { return initialised_; }
    bool isPlaying() const override;
    std::chrono::microseconds position() const override;
    std::chrono::microseconds length() const override;
    double volume() const override;
    QSize videoSize() const override;
    QImage frame() const override;

    void play() override;
    void pause() override;
    void seek(std::chrono::microseconds to) override;
    void setVolume(double volume) override;
    void setRate(double rate) override;
    void setLooping(bool looping) override;

private:
    void statusChanged(QMediaPlayer::MediaStatus status);

    QMediaPlayer player_;
    QAudioOutput* output_;
    QVideoSink* sink_;
    QImage frame_;
    bool initialised_ = false;
    std::shared_ptr<Completion<>> opening_;
};

}  // namespace velto
