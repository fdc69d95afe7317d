/*
 * Keeps devices in one hash by token, so adding a known token replaces its device, while finding a
 * user's devices scans them all.
 */
#include "device_registry.h"

namespace velto {

void DeviceRegistry::add(const ServiceDevice& device) {
    devices_.insert(device.token, device);
}

void DeviceRegistry::remove(const QString& token) {
    devices_.remove(token);
}

std::optional<ServiceDevice> DeviceRegistry::byToken(const QString& token) const {
    // An empty token finds nothing, even if a device was added under one.
    if (token.isEmpty()) return std::nullopt;
    const auto found = devices_.constFind(token);
    if (found == devices_.constEnd()) return std::nullopt;
    return *found;
}

QList<ServiceDevice> DeviceRegistry::devicesOf(qint64 userId) const {
    QList<ServiceDevice> devices;
    for (const ServiceDevice& device : devices_) {
        if (device.userId == userId) devices.append(device);
    }
    return devices;
}

}  // namespace velto
