/*
 * Turns circles and their history events into JSON and back, with the circleJson helpers
 * converting times and member ids. Reading goes through the local helpers textOr and integerIn,
 * which put an empty text or 0 in place of a missing or wrongly typed field, so fromJson refuses a
 * value just when a field it cannot do without fails. Times are UTC text in the JSON and local
 * time in memory.
 */
#include "zavevid/src/friend_circle.h"

#include <cmath>

namespace velto {

namespace circleJson {

std::string timeText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs).toStdString(); }

std::optional<QDateTime> timeOf(const Json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    // Qt takes a text without an offset as local time already; one that ends in Z is shifted to
    // local time below.
    const QDateTime time = QDateTime::fromString(json::toText(*value), Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return time.toLocalTime();
}

QList<qint64> idsOf(const Json* value) {
    QList<qint64> ids;
    if (!value || !value->is_array()) return ids;
    for (const Json& entry : *value) {
        if (!entry.is_number()) continue;
        // The double decides the range: 0.5 is dropped and 2.7 becomes 2. A whole number is then
        // read as qint64, because a double holds integers exactly only up to 2^53. Order and
        // duplicates are kept.
        const double number = entry.get<double>();
        // Guarded: a huge number must not overflow the conversion.
        if (number >= 1 && number < 9.0e18) ids.append(json::isInteger(entry) ? entry.get<qint64>() : qint64(number));
    }
    return ids;
}

Json idsJson(const QList<qint64>& ids) {
    Json list = Json::array();
    for (qint64 id : ids) list.push_back(id);
    return list;
}

}  // namespace circleJson

namespace {

QString textOr(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    return value && value->is_string() ? json::toText(*value) : QString();
}

// Missing, not a number, not finite and too large all give 0. That makes a circle unreadable,
// while for an event it equals kPending.
qint64 integerIn(const Json* value) {
    if (!value || !value->is_number()) return 0;
    if (json::isInteger(*value)) return value->get<qint64>();
    const double number = value->get<double>();
    return std::isfinite(number) && std::fabs(number) < 9.0e18 ? qint64(number) : 0;
}

}  // namespace

QList<qint64> CircleEvent::members() const { return circleJson::idsOf(json::member(data, "members")); }

std::optional<CircleEvent> CircleEvent::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const QString kind = textOr(value, "kind");
    const std::optional<QDateTime> at = circleJson::timeOf(json::member(value, "at"));
    if (kind.isEmpty() || !at) return std::nullopt;
    CircleEvent event;
    event.id = integerIn(json::member(value, "id"));
    event.kind = kind;
    event.text = textOr(value, "text");
    // Anything but an object leaves the default empty object, so members() then finds nobody.
    if (const Json* data = json::member(value, "data"); data && data->is_object()) event.data = *data;
    event.deviceName = textOr(value, "deviceName");
    event.at = *at;
    return event;
}

Json CircleEvent::toJson() const {
    Json value{{"id", id}, {"kind", kind.toStdString()}, {"text", text.toStdString()}};
    if (!data.empty()) value["data"] = data;
    value["deviceName"] = deviceName.toStdString();
    value["at"] = circleJson::timeText(at);
    return value;
}

QDateTime FriendCircle::lastAt() const {
    if (lastEvent) return lastEvent->at;
    if (createdAt) return *createdAt;
    return QDateTime(QDate(0, 1, 1), QTime(0, 0), Qt::UTC);
}

std::optional<FriendCircle> FriendCircle::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const qint64 id = integerIn(json::member(value, "id"));
    if (id <= 0) return std::nullopt;
    FriendCircle circle;
    circle.id = id;
    circle.name = textOr(value, "name");
    circle.members = circleJson::idsOf(json::member(value, "members"));
    circle.createdAt = circleJson::timeOf(json::member(value, "createdAt"));
    // An event that cannot be read leaves the circle without one instead of refusing the circle,
    // and lastAt() falls back to createdAt.
    if (const Json* last = json::member(value, "lastEvent")) circle.lastEvent = CircleEvent::fromJson(*last);
    circle.pictureAt = circleJson::timeOf(json::member(value, "pictureAt"));
    return circle;
}

Json FriendCircle::toJson() const {
    Json value{{"id", id}, {"name", name.toStdString()}, {"members", circleJson::idsJson(members)}};
    // Unset values are left out rather than written as null; fromJson reads a missing member as
    // none.
    if (createdAt) value["createdAt"] = circleJson::timeText(*createdAt);
    if (lastEvent) value["lastEvent"] = lastEvent->toJson();
    if (pictureAt) value["pictureAt"] = circleJson::timeText(*pictureAt);
    return value;
}

}  // namespace velto
