#include "webrtc/src/media_stream.h"

#include <QUuid>

namespace velto {

namespace {

QString freshId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace

MediaStreamTrack::MediaStreamTrack(QString kind, QString source)
    : id_(freshId()), kind_(std::move(kind)), source_(std::move(source)) {}

void MediaStreamTrack::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    tell();
}

void MediaStreamTrack::setSource(QString source) {
    if (source_ == source) return;
    source_ = std::move(source);
    tell();
}

void MediaStreamTrack::stop() {
    if (stopped_) return;
    stopped_ = true;
    tell();
}

void MediaStreamTrack::setVolume(double volume) {
    if (volume_ == volume) return;
    volume_ = volume;
    tell();
}

void MediaStreamTrack::deliverFrame(const VideoFrame& frame) {
    ++frames_;
    const auto listeners = frameListeners_;
    for (const auto& listener : listeners) listener(frame);
}

void MediaStreamTrack::tell() {
    const auto listeners = listeners_;  // a listener may add another
    for (const auto& listener : listeners) listener();
}

void RtcRtpSender::replaceTrack(std::shared_ptr<MediaStreamTrack> track) {
    if (track_ == track) return;
    track_ = std::move(track);
    tell();
}

void RtcRtpSender::setParameters(RtcRtpParameters parameters) {
    parameters_ = std::move(parameters);
    tell();
}

void RtcRtpSender::tell() {
    const auto listeners = listeners_;
    for (const auto& listener : listeners) listener();
}

MediaStream::MediaStream(QString id) : id_(id.isEmpty() ? freshId() : std::move(id)) {}

QList<std::shared_ptr<MediaStreamTrack>> MediaStream::getAudioTracks() const {
    QList<std::shared_ptr<MediaStreamTrack>> found;
    for (const auto& track : tracks_)
        if (track->kind() == QLatin1String("audio")) found.append(track);
    return found;
}

QList<std::shared_ptr<MediaStreamTrack>> MediaStream::getVideoTracks() const {
    QList<std::shared_ptr<MediaStreamTrack>> found;
    for (const auto& track : tracks_)
        if (track->kind() == QLatin1String("video")) found.append(track);
    return found;
}

}  // namespace velto
