#pragma once
// The device's microphone, camera and peer connections come from a module of their own
// (libvelto_webrtc_gst.so beside the application library): it brings GStreamer's WebRTC stack
// with libnice, GUPnP and libsoup, which no first page needs, so the module is loaded at the
// device's first use rather than at start-up.
#include "webrtc/src/rtc_peer_connection.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace velto {

// What the app chooses of the device; empty sources are the computer's own.
struct RtcDeviceSettings {
    // GStreamer source descriptions.
    QString microphone;
    QString camera;
    // A second camera, facing away from the member; empty: none.
    QString backCamera;
    // The addresses ICE offers; empty: all of the computer's.
    QStringList localAddresses;
};

// The device of the module, loaded and made at the first call that needs it. A module that
// cannot be loaded fails that call (and every later one) with the loader's reason.
class ModuleRtcDevice : public RtcDevice {
public:
    explicit ModuleRtcDevice(RtcDeviceSettings settings);
    ~ModuleRtcDevice() override;

    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(MediaConstraints constraints) override;
    std::shared_ptr<RtcPeerConnection> createPeerConnection(RtcConfiguration configuration) override;
    std::optional<bool> switchCamera(MediaStreamTrack& camera) const override;

private:
    RtcDevice& loaded() const;

    RtcDeviceSettings settings_;
    mutable std::unique_ptr<RtcDevice> device_;
};

}  // namespace velto

// The module's one entry: makes its device for `settings`; the caller owns it.
extern "C" velto::RtcDevice* velto_make_rtc_device(const velto::RtcDeviceSettings& settings);
