#pragma once
// The device's media and peer connections on GStreamer. The microphone and camera are the
// system's default sources when it has any; tests and the benchmarks name test sources instead
// and keep ICE to the loopback address.
#include "webrtc/src/gst/gst_peer_connection.h"
#include "webrtc/src/rtc_peer_connection.h"

namespace velto {

class GstWebRtc : public RtcDevice {
public:
    struct Options {
        // GStreamer source descriptions; empty: the device's own, when it has one.
        QString microphone;
        QString camera;
        // A second camera, facing away from the member; empty: none.
        QString backCamera;
        GstPeerConnection::Output output;
    };

    // Sources that need no device, ICE on 127.0.0.1 only, and received media dropped.
    static Options loopbackTest();

    explicit GstWebRtc(Options options = {});

    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(MediaConstraints constraints) override;
    std::shared_ptr<RtcPeerConnection> createPeerConnection(RtcConfiguration configuration) override;

    // The first camera faces the member.
    std::optional<bool> switchCamera(MediaStreamTrack& camera) const override;

    // Whether the system has a source of that class ("Audio/Source", "Video/Source").
    static bool hasDevice(const char* deviceClass);

private:
    // The named cameras, else the system's, each as a source description.
    QStringList cameras() const;

    Options options_;
};

}  // namespace velto
