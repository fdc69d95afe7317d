#include "webrtc/src/rtc_device_module.h"

#include "toolkit_core/src/suite_module.h"

#include <stdexcept>

namespace velto {

namespace {

constexpr const char* moduleFile = "libvelto_webrtc_gst.so";

using MakeDevice = decltype(&velto_make_rtc_device);

MakeDevice loadedFactory() {
    static QString failure;
    static const auto make = reinterpret_cast<MakeDevice>(
        suiteModuleEntry(ModuleRtcDevice::modulePaths(), "velto_make_rtc_device", QString::fromLatin1(moduleFile), failure));
    if (!make) throw std::runtime_error("calls cannot start: " + failure.toStdString());
    return make;
}

}  // namespace

ModuleRtcDevice::ModuleRtcDevice(RtcDeviceSettings settings) : settings_(std::move(settings)) {}

ModuleRtcDevice::~ModuleRtcDevice() = default;

QStringList ModuleRtcDevice::modulePaths() {
#ifdef VELTO_RTC_MODULE_BUILT
    const QString built = QStringLiteral(VELTO_RTC_MODULE_BUILT);
#else
    const QString built;
#endif
    return suiteModulePaths(reinterpret_cast<const void*>(&ModuleRtcDevice::modulePaths), QString::fromLatin1(moduleFile), built);
}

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
