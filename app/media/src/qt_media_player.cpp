#include "media/src/qt_media_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <stdexcept>

namespace velto {

namespace {

QUrl urlOf(const MediaSource& source) {
    if (source.kind == MediaSource::Kind::localFile) return QUrl::fromLocalFile(source.address);
    return QUrl(source.address);
}

}  // namespace

QtMediaPlayer::QtMediaPlayer() : output_(new QAudioOutput(this)), sink_(new QVideoSink(this)) {
    // Without a sound device the backend's own choice of sink fails the whole media; naming no
    // device gives a silent sink, so such a machine still plays pictures and knows lengths.
    if (QMediaDevices::defaultAudioOutput().isNull()) output_->setDevice(QAudioDevice());
    player_.setAudioOutput(output_);
    player_.setVideoSink(sink_);
    connect(&player_, &QMediaPlayer::positionChanged, this, &MediaPlayer::changed);
    connect(&player_, &QMediaPlayer::durationChanged, this, &MediaPlayer::changed);
    connect(&player_, &QMediaPlayer::playbackStateChanged, this, &MediaPlayer::changed);
    connect(output_, &QAudioOutput::volumeChanged, this, &MediaPlayer::changed);
    connect(output_, &QAudioOutput::mutedChanged, this, &MediaPlayer::changed);
    connect(&player_, &QMediaPlayer::mediaStatusChanged, this, &QtMediaPlayer::statusChanged);
    connect(&player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        if (opening_) opening_->fail(std::make_exception_ptr(std::runtime_error(text.toStdString())));
        emit changed();
    });
    connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        frame_ = frame.toImage();
        emit changed();
    });
}

QtMediaPlayer::~QtMediaPlayer() {
    // Whoever owns the player may be halfway through its own destructor: what stopping reports
    // (the state, the position, a late error of the backend) reaches none of its listeners.
    player_.disconnect(this);
    output_->disconnect(this);
    sink_->disconnect(this);
    // Stop before the outputs go, so the backend never writes to a freed sink.
    player_.stop();
}

QCoro::Task<> QtMediaPlayer::open(MediaSource source) {
    auto opening = std::make_shared<Completion<>>();
    opening_ = opening;
    // A player opened again (the next clip of a queue) is ready once the new source has loaded.
    initialised_ = false;
    player_.setSource(urlOf(source));
    auto waiting = opening->wait();
    co_await waiting;
}

void QtMediaPlayer::statusChanged(QMediaPlayer::MediaStatus status) {
    switch (status) {
    case QMediaPlayer::LoadedMedia:
        // Network sources report buffered before the pipeline has prerolled; only "loaded"
        // means the media is open.
        if (!initialised_) {
            initialised_ = true;
            if (opening_) opening_->complete();
        }
        break;
    case QMediaPlayer::InvalidMedia:
        if (opening_) opening_->fail(std::make_exception_ptr(std::runtime_error(player_.errorString().toStdString())));
        break;
    case QMediaPlayer::EndOfMedia:
        if (player_.loops() != QMediaPlayer::Infinite) emit completed();
        break;
    default:
        break;
    }
    emit changed();
}

bool QtMediaPlayer::isPlaying() const { return player_.playbackState() == QMediaPlayer::PlayingState; }

std::chrono::microseconds QtMediaPlayer::position() const { return std::chrono::milliseconds(player_.position()); }

std::chrono::microseconds QtMediaPlayer::length() const { return std::chrono::milliseconds(player_.duration()); }

double QtMediaPlayer::volume() const { return output_->isMuted() ? 0.0 : output_->volume(); }

QSize QtMediaPlayer::videoSize() const { return sink_->videoSize(); }

QImage QtMediaPlayer::frame() const { return frame_; }

void QtMediaPlayer::play() { player_.play(); }

void QtMediaPlayer::pause() { player_.pause(); }

void QtMediaPlayer::seek(std::chrono::microseconds to) {
    player_.setPosition(std::chrono::duration_cast<std::chrono::milliseconds>(to).count());
}

void QtMediaPlayer::setVolume(double volume) {
    output_->setMuted(false);
    output_->setVolume(float(volume));
}

void QtMediaPlayer::setRate(double rate) { player_.setPlaybackRate(rate); }

void QtMediaPlayer::setLooping(bool looping) { player_.setLoops(looping ? QMediaPlayer::Infinite : 1); }

}  // namespace velto
