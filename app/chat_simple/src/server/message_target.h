#pragma once
// Whom a message goes to: a member's user id (a friend, or the member's own id for the lines
// between their devices), "group:" and the group id, or, for plain control lines only, a
// member's public PIN. Written into JSON unchanged and into multipart forms as text.
#include "platform/src/json.h"

#include <QString>
#include <optional>
#include <variant>

namespace velto {

class MessageTarget {
public:
    MessageTarget(qint64 userId) : value_(userId) {}
    MessageTarget(int userId) : value_(qint64(userId)) {}
    MessageTarget(QString text) : value_(std::move(text)) {}
    MessageTarget(const char* text) : value_(QString::fromUtf8(text)) {}
    static MessageTarget group(qint64 groupId) { return QStringLiteral("group:") + QString::number(groupId); }

    // The user id above 0, else none.
    std::optional<qint64> userId() const;
    // The group id of "group:" followed by a decimal integer, else none.
    std::optional<qint64> groupId() const;
    bool isGroupText() const;

    Json toJson() const;
    QString text() const;

    bool operator==(const MessageTarget&) const = default;

private:
    std::variant<qint64, QString> value_;
};

}  // namespace velto
