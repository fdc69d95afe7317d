#pragma once
// The find-device records as the service sends them: a device of the account with its last
// known place, and one command sent to a device with its state. Made only from the service's
// JSON; a value that the record cannot do without throws FindRecordError.
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace velto {

// A find-device answer that lacks a value the record needs, or holds one of the wrong kind.
class FindRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DevicePlace {
    double latitude = 0;
    double longitude = 0;
    std::optional<Timestamp> locatedAt;
    std::optional<int> accuracy;  // metres

    // None unless the value is an object with numeric "latitude" and "longitude".
    static std::optional<DevicePlace> fromJson(const Json& value);
};

struct FoundDevice {
    qint64 deviceId = 0;
    QString name;
    QString app;
    QString platform;  // "android", "ios", "windows", "macos", "web"
    std::optional<QString> make;
    std::optional<QString> model;
    QStringList commands;  // the upper-case commands it answers
    bool online = false;
    std::optional<Timestamp> lastSeenAt;
    std::optional<DevicePlace> location;
    bool thisDevice = false;
    std::optional<int> batteryPercent;
    bool batteryCharging = false;
    std::optional<Timestamp> batteryAt;

    // Throws FindRecordError without a numeric "deviceId", or when "make", "model" or
    // "battery" hold the wrong kind.
    static FoundDevice fromJson(const Json& value);
    // The entries of `list` that are objects; one bad entry fails them all.
    static QList<FoundDevice> listFromJson(const Json& list);

    // Its name, else make and model, else what its platform calls such a device.
    QString title() const;
    bool canLocate() const { return commands.contains(QStringLiteral("LOCATE")); }
    bool canRing() const { return commands.contains(QStringLiteral("RING")); }
    bool canListen() const { return commands.contains(QStringLiteral("LISTEN")); }
    bool canPhoto() const { return commands.contains(QStringLiteral("PHOTO_FRONT")); }
    bool canLoudPing() const { return commands.contains(QStringLiteral("LOUD_PING")); }
    bool canBattery() const { return commands.contains(QStringLiteral("BATTERY")); }
};

struct FindAsk {
    qint64 id = 0;
    QString command;
    QString status;  // "pending", "running", "done", "failed", "expired"
    std::optional<Json> result;  // an object when present
    std::optional<QString> error;
    std::optional<Timestamp> startedAt;

    // Throws FindRecordError without a numeric "id".
    static FindAsk fromJson(const Json& value);
    // The object under "command" of a service answer.
    static FindAsk fromAnswer(const Json& answer);

    bool pending() const { return status == QStringLiteral("pending"); }
    bool running() const { return status == QStringLiteral("running"); }
    bool over() const { return !pending() && !running(); }
    // "phone" or "finder" once a ring ended.
    std::optional<QString> stoppedBy() const;
};

}  // namespace velto
