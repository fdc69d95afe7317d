/*
 * Reads the number or text that a target holds back as a user id, a group id, JSON or form text.
 */
#include "chat_simple/src/server/message_target.h"

namespace velto {

namespace {
const QString groupPrefix = QStringLiteral("group:");
}

std::optional<qint64> MessageTarget::userId() const {
    const qint64* id = std::get_if<qint64>(&value_);
    // A number of 0 or less gives none here, yet toJson and text still write it out.
    if (!id || *id <= 0) return std::nullopt;
    return *id;
}

bool MessageTarget::isGroupText() const {
    const QString* text = std::get_if<QString>(&value_);
    return text && text->startsWith(groupPrefix);
}

std::optional<qint64> MessageTarget::groupId() const {
    if (!isGroupText()) return std::nullopt;
    bool ok = false;
    // "group:42" gives 42; "group:" alone or "group:x" fails to convert and gives none, although
    // isGroupText says true.
    const qint64 id = std::get<QString>(value_).mid(groupPrefix.size()).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

Json MessageTarget::toJson() const {
    if (const qint64* id = std::get_if<qint64>(&value_)) return Json(*id);
    return json::fromText(std::get<QString>(value_));
}

QString MessageTarget::text() const {
    if (const qint64* id = std::get_if<qint64>(&value_)) return QString::number(*id);
    return std::get<QString>(value_);
}

}  // namespace velto
