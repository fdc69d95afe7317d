#pragma once
// A circle: a named private group of the member's friends, as the service keeps it, and one
// entry of its history. Both read leniently from the service's answers and the kept documents:
// a value that is not a circle (or not an event) reads as none and is skipped by list readers.
#include "platform/src/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace velto {

struct CircleEvent {
    // `id` 0: written here, not yet accepted by the service; -1: kept only on this device.
    static constexpr qint64 kPending = 0;
    static constexpr qint64 kLocal = -1;

    qint64 id = kPending;
    QString kind;
    QString text;
    Json data = Json::object();
    QString deviceName;
    QDateTime at;  // local time

    // The people concerned: the numbers above 0 under "members" in `data`.
    QList<qint64> members() const;
    bool pending() const { return id == kPending; }

    static std::optional<CircleEvent> fromJson(const Json& value);
    Json toJson() const;
};

struct FriendCircle {
    qint64 id = 0;
    QString name;
    QList<qint64> members;
    std::optional<QDateTime> createdAt;  // local time
    std::optional<CircleEvent> lastEvent;
    std::optional<QDateTime> pictureAt;

    // The last event's time, else the creation time, else the earliest date there is.
    QDateTime lastAt() const;

    static std::optional<FriendCircle> fromJson(const Json& value);
    Json toJson() const;
};

namespace circleJson {

// A time as the service and the kept documents write it: ISO 8601 in UTC.
std::string timeText(const QDateTime& time);
// None unless the value is an ISO 8601 text that parses; in local time.
std::optional<QDateTime> timeOf(const Json* value);
// The numbers above 0 of an array, as integers; empty for anything but an array.
QList<qint64> idsOf(const Json* value);
Json idsJson(const QList<qint64>& ids);

}  // namespace circleJson

}  // namespace velto
