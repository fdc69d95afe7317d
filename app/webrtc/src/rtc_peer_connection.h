#pragma once
// A WebRTC peer connection shaped as the W3C API has it. Operations that wait are tasks that
// throw on failure; events are callbacks that come on the UI loop, and none comes after
// close(). The GStreamer connection and the tests' scriptable stand-in implement it.
#include "webrtc/src/media_stream.h"
#include "webrtc/src/rtc_data_channel.h"
#include "webrtc/src/rtc_stats_report.h"
#include "webrtc/src/rtc_types.h"

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace velto {

// Which sound of a connection a recorder keeps: what it sends (the microphone, silent while
// muted) or what it plays of the other side.
enum class RtcRecordedSound { sent, played };

// A file being written from a connection's sound while its call runs.
class RtcRecorder {
public:
    virtual ~RtcRecorder() = default;
    // Finishes the file; throws when it could not be finished.
    virtual QCoro::Task<> stop() = 0;
};

class RtcPeerConnection {
public:
    virtual ~RtcPeerConnection() = default;

    virtual QCoro::Task<RtcSessionDescription> createOffer(RtcOfferOptions options) = 0;
    virtual QCoro::Task<RtcSessionDescription> createAnswer() = 0;
    // A description of type "rollback" drops the local offer that is out.
    virtual QCoro::Task<> setLocalDescription(RtcSessionDescription description) = 0;
    // Whether that rollback keeps the ICE and DTLS session; a connection that can only start
    // afresh gives false, and the far side must then restart with it.
    virtual bool rollbackKeepsSession() const { return true; }
    virtual QCoro::Task<> setRemoteDescription(RtcSessionDescription description) = 0;
    virtual QCoro::Task<> addIceCandidate(RtcIceCandidate candidate) = 0;
    // The local description with the candidates gathered so far.
    virtual std::optional<RtcSessionDescription> localDescription() const = 0;

    virtual RtcSignalingState signalingState() const = 0;
    virtual RtcPeerConnectionState connectionState() const = 0;
    virtual RtcIceConnectionState iceConnectionState() const = 0;
    virtual RtcIceGatheringState iceGatheringState() const = 0;

    virtual std::shared_ptr<RtcRtpSender> addTrack(std::shared_ptr<MediaStreamTrack> track,
                                                   std::shared_ptr<MediaStream> stream) = 0;
    virtual std::shared_ptr<RtcDataChannel> createDataChannel(const QString& label, RtcDataChannelInit init = {}) = 0;
    virtual QCoro::Task<RtcStatsReport> getStats() = 0;

    virtual RtcConfiguration getConfiguration() const = 0;
    // Takes effect at the next ICE restart.
    virtual void setConfiguration(RtcConfiguration configuration) = 0;
    // The next offer restarts ICE with fresh credentials.
    virtual void restartIce() = 0;
    virtual void close() = 0;

    // Starts writing `sound` into an MP4 file at `path`, with the pictures of `video` when one
    // is given; the recording outlives restarts and the connection's close until it is stopped.
    // Throws when this connection cannot record that.
    virtual std::unique_ptr<RtcRecorder> record(const QString& path, RtcRecordedSound sound,
                                                std::shared_ptr<MediaStreamTrack> video) {
        (void)path;
        (void)sound;
        (void)video;
        throw std::runtime_error("this connection cannot record");
    }

    // A candidate found by gathering; none when gathering is over.
    std::function<void(const std::optional<RtcIceCandidate>& candidate)> onIceCandidate;
    std::function<void(RtcIceGatheringState)> onIceGatheringStateChange;
    std::function<void(RtcPeerConnectionState)> onConnectionStateChange;
    std::function<void(RtcIceConnectionState)> onIceConnectionStateChange;
    // A channel the other side announced in band.
    std::function<void(std::shared_ptr<RtcDataChannel>)> onDataChannel;
    std::function<void(const RtcTrackEvent&)> onTrack;
};

// What a device offers: its media (microphone, camera) and its peer connections. The calls, the
// file beam and the direct links are given one when they are made.
class RtcDevice {
public:
    virtual ~RtcDevice() = default;
    // Throws MediaUnavailable when the device has no such source or refuses it.
    virtual QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(MediaConstraints constraints) = 0;
    virtual std::shared_ptr<RtcPeerConnection> createPeerConnection(RtcConfiguration configuration) = 0;
    // Moves a camera track to the device's next camera: whether it now films the member; none
    // when there is no other camera.
    virtual std::optional<bool> switchCamera(MediaStreamTrack&) const { return std::nullopt; }
};

class MediaUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace velto
