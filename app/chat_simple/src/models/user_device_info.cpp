/*
 * Reads a device entry from JSON and picks its display label from the name, then the platform,
 * then the id.
 */
#include "chat_simple/src/models/user_device_info.h"

namespace velto {

std::optional<UserDeviceInfo> UserDeviceInfo::fromJson(const Json& value) {
    const auto deviceId = json::integer(value, "deviceId");
    if (!deviceId) return std::nullopt;
    return UserDeviceInfo{*deviceId, json::text(value, "name"), json::text(value, "platform")};
}

QString UserDeviceInfo::label() const {
    if (!name.isEmpty()) return name;
    // "android" becomes "Android device"; just the first letter is changed.
    if (!platform.isEmpty()) return platform.left(1).toUpper() + platform.mid(1) + QStringLiteral(" device");
    return QStringLiteral("Device ") + QString::number(deviceId);
}

}  // namespace velto
