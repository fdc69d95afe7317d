#pragma once
// Media streams and their tracks. A local track names the source it captures (a microphone,
// a camera, or a test source in tests); the connection it is added to builds the capture from
// that name. Turning a track off (enabled false) sends silence or black rather than nothing,
// so the far side keeps receiving. Remote tracks come with the connection's track event.
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

// One picture of a video track (received, or filmed by the member's camera), in the format the
// views paint (QImage::Format_RGB32), so that showing it converts nothing. Its pixels may be the
// pipeline's own buffer, shared rather than copied and released with the last copy of the picture.
struct VideoFrame {
    QImage picture;

    bool valid() const { return !picture.isNull(); }
};

class MediaStreamTrack {
public:
    MediaStreamTrack(QString kind, QString source);

    const QString& id() const { return id_; }
    const QString& kind() const { return kind_; }  // "audio" or "video"
    const QString& source() const { return source_; }
    // Films from another source from now on (a camera switch); the connections that carry the
    // track take their capture from it.
    void setSource(QString source);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool stopped() const { return stopped_; }
    void stop();
    // The channels a microphone track delivers, and whether its sound is processed for speech
    // (echo cancelling, noise suppression, gain control): its settings.
    int channelCount() const { return channelCount_; }
    void setChannelCount(int channels) { channelCount_ = channels; }
    bool voiceProcessing() const { return voiceProcessing_; }
    void setVoiceProcessing(bool on) { voiceProcessing_ = on; }
    // The playback volume of a received track, 1.0 as it came.
    double volume() const { return volume_; }
    void setVolume(double volume);

    // Told when enabled changes or the track stops; the connections that carry it listen.
    void listen(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    // The pictures of a video track as they come: a received track's from the far side, a camera
    // track's from the capture of the connection that sends it. The views that show it listen.
    void listenFrames(std::function<void(const VideoFrame&)> listener) { frameListeners_.push_back(std::move(listener)); }
    void deliverFrame(const VideoFrame& frame);
    // How many pictures came so far.
    int framesDelivered() const { return frames_; }

private:
    void tell();

    QString id_;
    QString kind_;
    QString source_;
    bool enabled_ = true;
    bool stopped_ = false;
    double volume_ = 1.0;
    int channelCount_ = 1;
    bool voiceProcessing_ = true;
    std::vector<std::function<void()>> listeners_;
    std::vector<std::function<void(const VideoFrame&)>> frameListeners_;
    int frames_ = 0;
};

class MediaStream {
public:
    explicit MediaStream(QString id = QString());

    const QString& id() const { return id_; }
    const QList<std::shared_ptr<MediaStreamTrack>>& getTracks() const { return tracks_; }
    QList<std::shared_ptr<MediaStreamTrack>> getAudioTracks() const;
    QList<std::shared_ptr<MediaStreamTrack>> getVideoTracks() const;
    void addTrack(std::shared_ptr<MediaStreamTrack> track) { tracks_.append(std::move(track)); }
    void removeTrack(const std::shared_ptr<MediaStreamTrack>& track) { tracks_.removeAll(track); }

private:
    QString id_;
    QList<std::shared_ptr<MediaStreamTrack>> tracks_;
};

// What getUserMedia asks for.
struct MediaConstraints {
    bool audio = true;
    bool video = false;
    QString facingMode = QStringLiteral("user");
    // The microphone's processing: echo cancelling, noise suppression and gain control, and
    // the channels it delivers (two only without the processing).
    bool voiceProcessing = true;
    int channelCount = 1;
};

// One encoding of a sender, as the W3C API has it.
struct RtcRtpEncoding {
    bool active = true;
    std::optional<int> maxBitrate;  // bit/s
    double scaleResolutionDownBy = 1.0;
    QString priority = QStringLiteral("low");  // "very-low", "low", "medium", "high"
    QString networkPriority = QStringLiteral("low");
    int temporalLayers = 1;
};

struct RtcRtpParameters {
    std::vector<RtcRtpEncoding> encodings;
    QString degradationPreference = QStringLiteral("balanced");  // or "maintain-resolution"
};

// The sender of one local track on a connection. The connection that made it listens, and
// swaps the capture or sets its encoder when the track or the parameters change.
class RtcRtpSender {
public:
    explicit RtcRtpSender(std::shared_ptr<MediaStreamTrack> track) : track_(std::move(track)) {}
    const std::shared_ptr<MediaStreamTrack>& track() const { return track_; }
    // Puts another track of the same kind in place of this one, without a renegotiation.
    void replaceTrack(std::shared_ptr<MediaStreamTrack> track);
    const RtcRtpParameters& parameters() const { return parameters_; }
    void setParameters(RtcRtpParameters parameters);

    void listen(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

private:
    void tell();

    std::shared_ptr<MediaStreamTrack> track_;
    RtcRtpParameters parameters_;
    std::vector<std::function<void()>> listeners_;
};

// A remote track as the connection announces it, with the streams it belongs to.
struct RtcTrackEvent {
    std::shared_ptr<MediaStreamTrack> track;
    std::vector<std::shared_ptr<MediaStream>> streams;
};

}  // namespace velto
