#include "find_device/src/find_records.h"

#include "find_device/src/record_json.h"

#include <cmath>

namespace velto {

namespace {

std::optional<QString> optionalTextOrFail(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_string()) throw FindRecordError("find device: \"" + std::string(key) + "\" is not text");
    return json::toText(*value);
}

bool exactlyTrue(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

}  // namespace

std::optional<DevicePlace> DevicePlace::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const Json* latitude = json::member(value, "latitude");
    const Json* longitude = json::member(value, "longitude");
    if (!latitude || !latitude->is_number() || !longitude || !longitude->is_number()) return std::nullopt;
    if (const Json* battery = json::member(value, "battery"); battery && !battery->is_null() && !battery->is_number())
        throw FindRecordError("find device: the place's \"battery\" is not a number");
    DevicePlace place;
    place.latitude = latitude->get<double>();
    place.longitude = longitude->get<double>();
    place.locatedAt = recordTime(value, "locatedAt");
    if (const std::optional<double> accuracy = json::number(value, "accuracy"); accuracy && std::isfinite(*accuracy))
        place.accuracy = int(std::lround(*accuracy));
    return place;
}

FoundDevice FoundDevice::fromJson(const Json& value) {
    const Json* id = json::member(value, "deviceId");
    const std::optional<qint64> deviceId = id ? json::wholeNumber(*id) : std::nullopt;
    if (!deviceId) throw FindRecordError("find device: a device without a numeric \"deviceId\"");
    FoundDevice device;
    device.deviceId = *deviceId;
    device.name = json::text(value, "name");
    device.app = json::text(value, "app");
    device.platform = json::text(value, "platform");
    device.make = optionalTextOrFail(value, "make");
    device.model = optionalTextOrFail(value, "model");
    if (const std::optional<Json> commands = json::list(value, "commands"))
        for (const Json& command : *commands) device.commands.append(recordText(&command));
    device.online = exactlyTrue(value, "online");
    device.lastSeenAt = recordTime(value, "lastSeenAt");
    if (const Json* location = json::member(value, "location")) device.location = DevicePlace::fromJson(*location);
    device.thisDevice = exactlyTrue(value, "thisDevice");
    if (const Json* battery = json::member(value, "battery"); battery && !battery->is_null()) {
        if (!battery->is_object()) throw FindRecordError("find device: \"battery\" is not an object");
        if (const Json* percent = json::member(*battery, "percent"))
            if (const std::optional<qint64> whole = json::wholeNumber(*percent)) device.batteryPercent = int(*whole);
        device.batteryCharging = exactlyTrue(*battery, "charging");
        device.batteryAt = recordTime(*battery, "at");
    }
    return device;
}

QList<FoundDevice> FoundDevice::listFromJson(const Json& list) {
    QList<FoundDevice> devices;
    if (!list.is_array()) return devices;
    for (const Json& entry : list)
        if (entry.is_object()) devices.append(fromJson(entry));
    return devices;
}

QString FoundDevice::title() const {
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty()) return trimmed;
    QStringList parts;
    if (make) parts.append(*make);
    if (model) parts.append(*model);
    const QString makeAndModel = parts.join(QLatin1Char(' ')).trimmed();
    if (!makeAndModel.isEmpty()) return makeAndModel;
    if (platform == QStringLiteral("android")) return QStringLiteral("Android phone");
    if (platform == QStringLiteral("ios")) return QStringLiteral("iPhone");
    if (platform == QStringLiteral("windows")) return QStringLiteral("Windows PC");
    if (platform == QStringLiteral("macos")) return QStringLiteral("Mac");
    if (platform == QStringLiteral("web")) return QStringLiteral("Browser");
    return QStringLiteral("Device");
}

FindAsk FindAsk::fromJson(const Json& value) {
    const Json* id = json::member(value, "id");
    const std::optional<qint64> whole = id ? json::wholeNumber(*id) : std::nullopt;
    if (!whole) throw FindRecordError("find device: a command without a numeric \"id\"");
    FindAsk ask;
    ask.id = *whole;
    ask.command = recordText(json::member(value, "command"));
    ask.status = recordText(json::member(value, "status"));
    if (const Json* result = json::member(value, "result"); result && result->is_object()) ask.result = *result;
    if (const Json* error = json::member(value, "error"); error && !error->is_null()) ask.error = recordText(error);
    ask.startedAt = recordTime(value, "startedAt");
    return ask;
}

FindAsk FindAsk::fromAnswer(const Json& answer) {
    const Json* command = json::member(answer, "command");
    if (!command || !command->is_object()) throw FindRecordError("find device: the answer holds no command");
    return fromJson(*command);
}

std::optional<QString> FindAsk::stoppedBy() const {
    if (!result) return std::nullopt;
    const Json* by = json::member(*result, "stoppedBy");
    if (!by || by->is_null()) return std::nullopt;
    return recordText(by);
}

}  // namespace velto
