#include "webrtc/src/rtc_device_module.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>
#include <stdexcept>

namespace velto {

namespace {

constexpr const char* moduleFile = "libvelto_webrtc_gst.so";

using MakeDevice = decltype(&velto_make_rtc_device);

// The module stays loaded for the rest of the process: its device and the connections it made
// may live until exit.
MakeDevice loadedFactory() {
    static QString failure;
    static const MakeDevice make = []() -> MakeDevice {
        QStringList reasons;
        for (const QString& path : ModuleRtcDevice::modulePaths()) {
            if (!QFileInfo::exists(path)) continue;
            QLibrary library(path);
            if (!library.load()) {
                reasons << library.errorString();
                continue;
            }
            if (auto found = reinterpret_cast<MakeDevice>(library.resolve("velto_make_rtc_device"))) return found;
            reasons << path + QStringLiteral(" has no entry velto_make_rtc_device");
        }
        failure = reasons.isEmpty() ? QStringLiteral("%1 is missing").arg(QString::fromLatin1(moduleFile))
                                    : reasons.join(QStringLiteral("; "));
        return nullptr;
    }();
    if (!make) throw std::runtime_error("calls cannot start: " + failure.toStdString());
    return make;
}

}  // namespace

ModuleRtcDevice::ModuleRtcDevice(RtcDeviceSettings settings) : settings_(std::move(settings)) {}

ModuleRtcDevice::~ModuleRtcDevice() = default;

QStringList ModuleRtcDevice::modulePaths() {
    QStringList paths;
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ModuleRtcDevice::modulePaths), &info) && info.dli_fname &&
        *info.dli_fname) {
        paths << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).dir().filePath(QString::fromLatin1(moduleFile));
    }
#ifdef VELTO_RTC_MODULE_BUILT
    paths << QStringLiteral(VELTO_RTC_MODULE_BUILT);
#endif
    paths.removeDuplicates();
    return paths;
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
