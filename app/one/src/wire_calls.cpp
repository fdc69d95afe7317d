// The calls' slots: the device's microphone, camera and peer connections, on GStreamer.
#include "chat_advanced/src/services/calls/velto_calls.h"
#include "one/src/service_wiring.h"
#include "webrtc/src/gst/gst_web_rtc.h"

namespace velto {

namespace {

GstWebRtc& device() {
    static GstWebRtc rtc;
    return rtc;
}

}  // namespace

SubsystemWiring callsWiring() {
    using wiring::set;
    return {QStringLiteral("calls"),
            {
                set(VELTO_SLOT(VeltoCalls::hooks.openMedia), VeltoCalls::MediaOpener([](MediaConstraints constraints) {
                        return device().getUserMedia(constraints);
                    })),
                set(VELTO_SLOT(VeltoCalls::hooks.openConnection),
                    VeltoCalls::ConnectionMaker([](RtcConfiguration configuration) {
                        return device().createPeerConnection(std::move(configuration));
                    })),
            }};
}

}  // namespace velto
