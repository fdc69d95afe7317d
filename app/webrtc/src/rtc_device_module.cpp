#include "webrtc/src/rtc_device_module.h"

#include "toolkit_core/src/suite_module.h"

#include <stdexcept>

namespace velto {

namespace {

using MakeDevice = decltype(&velto_make_rtc_device);

MakeDevice loadedFactory() {
    static const auto module =
        suiteModuleEntry<MakeDevice>("libvelto_webrtc_gst.so", VELTO_RTC_MODULE_BUILT, "velto_make_rtc_device");
    if (!module.call) throw std::runtime_error("calls cannot start: " + module.failure.toStdString());
    return module.call;
}

}  // namespace

ModuleRtcDevice::ModuleRtcDevice(RtcDeviceSettings settings) : settings_(std::move(settings)) {}

ModuleRtcDevice::~ModuleRtcDevice() = default;

RtcDevice& ModuleRtcDevice::loaded() const {
    if (!device_) device_.reset(loadedFactory()(settings_));
    return *device_;
}

QCoro::Task<std::shared_ptr<MediaStream>> ModuleRtcDevice::getUserMedia(MediaConstraints constraints) {
    RtcDevice* device = nullptr;
    try {
        device = &loaded();
    } catch (const std::runtime_error& error) {
        // The callers tell a member that the microphone or camera is not there.
        throw MediaUnavailable(error.what());
    }
    co_return co_await device->getUserMedia(std::move(constraints));
}

std::shared_ptr<RtcPeerConnection> ModuleRtcDevice::createPeerConnection(RtcConfiguration configuration) {
    return loaded().createPeerConnection(std::move(configuration));
}

std::optional<bool> ModuleRtcDevice::switchCamera(MediaStreamTrack& camera) const {
    return loaded().switchCamera(camera);
}

}  // namespace velto
