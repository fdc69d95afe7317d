#include "webrtc/src/gst/gst_web_rtc.h"

#include <algorithm>
#include <gst/gst.h>
#include <mutex>

namespace velto {

namespace {

// Started by the first call that needs it, not when the device is made: the app makes its device
// at start-up, and GStreamer's start (its plugin registry) would hold up the first frame.
void startGstreamer() {
    static std::once_flag started;
    std::call_once(started, [] { gst_init(nullptr, nullptr); });
}

}  // namespace

GstWebRtc::Options GstWebRtc::loopbackTest() {
    Options options;
    options.microphone = QStringLiteral("audiotestsrc is-live=true wave=sine freq=440");
    options.camera = QStringLiteral("videotestsrc is-live=true pattern=ball ! video/x-raw,width=320,height=240,framerate=15/1");
    options.output.audioSink = QStringLiteral("fakesink sync=false");
    options.output.localAddresses = {QStringLiteral("127.0.0.1")};
    return options;
}

GstWebRtc::GstWebRtc(Options options) : options_(std::move(options)) {}

bool GstWebRtc::hasDevice(const char* deviceClass) {
    startGstreamer();
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    const bool any = devices != nullptr;
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return any;
}

QStringList GstWebRtc::cameras() const {
    if (!options_.camera.isEmpty()) {
        QStringList named{options_.camera};
        if (!options_.backCamera.isEmpty()) named << options_.backCamera;
        return named;
    }
    // The system's cameras that name their video device, in the monitor's order.
    startGstreamer();
    QStringList found;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next) {
        GstStructure* properties = gst_device_get_properties(GST_DEVICE(item->data));
        if (!properties) continue;
        if (const gchar* path = gst_structure_get_string(properties, "device.path"))
            found << QStringLiteral("v4l2src device=\"%1\"").arg(QString::fromUtf8(path));
        gst_structure_free(properties);
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return found;
}

std::optional<bool> GstWebRtc::switchCamera(MediaStreamTrack& camera) const {
    const QStringList all = cameras();
    if (all.size() < 2) return std::nullopt;
    // The system's default camera is the first of the list.
    const int now = std::max<int>(0, int(all.indexOf(camera.source())));
    const int next = (now + 1) % int(all.size());
    camera.setSource(all[next]);
    return next == 0;
}

QCoro::Task<std::shared_ptr<MediaStream>> GstWebRtc::getUserMedia(MediaConstraints constraints) {
    startGstreamer();
    auto stream = std::make_shared<MediaStream>();
    if (constraints.audio) {
        QString source = options_.microphone;
        if (source.isEmpty()) {
            if (!hasDevice("Audio/Source")) throw MediaUnavailable("there is no microphone on this device");
            source = QStringLiteral("autoaudiosrc");
        }
        auto microphone = std::make_shared<MediaStreamTrack>(QStringLiteral("audio"), source);
        microphone->setChannelCount(constraints.voiceProcessing ? 1 : std::clamp(constraints.channelCount, 1, 2));
        microphone->setVoiceProcessing(constraints.voiceProcessing);
        stream->addTrack(microphone);
    }
    if (constraints.video) {
        QString source = options_.camera;
        if (source.isEmpty()) {
            if (!hasDevice("Video/Source")) throw MediaUnavailable("there is no camera on this device");
            source = QStringLiteral("autovideosrc");
        }
        stream->addTrack(std::make_shared<MediaStreamTrack>(QStringLiteral("video"), source));
    }
    co_return stream;
}

std::shared_ptr<RtcPeerConnection> GstWebRtc::createPeerConnection(RtcConfiguration configuration) {
    startGstreamer();
    return std::make_shared<GstPeerConnection>(std::move(configuration), options_.output);
}

}  // namespace velto
