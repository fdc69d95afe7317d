// The entry of the GStreamer device's module (libvelto_webrtc_gst.so), which the app loads at
// the device's first use.
#include "webrtc/src/gst/gst_web_rtc.h"
#include "webrtc/src/rtc_device_module.h"

extern "C" __attribute__((visibility("default"))) velto::RtcDevice* velto_make_rtc_device(
    const velto::RtcDeviceSettings& settings) {
    velto::GstWebRtc::Options options;
    options.microphone = settings.microphone;
    options.camera = settings.camera;
    options.backCamera = settings.backCamera;
    options.output.localAddresses = settings.localAddresses;
    return new velto::GstWebRtc(options);
}
