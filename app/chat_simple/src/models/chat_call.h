#pragma once
// The record of a call, shown as a chat line.
#include "platform/src/json.h"

#include <QStringList>
#include <optional>

namespace velto {

struct ChatCall {
    QString id{};
    QString outcome{};
    bool out = false;
    bool video = false;
    qint64 s = 0;  // seconds connected
    bool up = false;
    QString reason{};
    QStringList people{};

    Json toJson() const;
    // None unless the value is an object with texts "id" and "outcome".
    static std::optional<ChatCall> fromJson(const Json& value);
    bool missed() const;
    bool isConference() const { return !people.isEmpty(); }

    bool operator==(const ChatCall&) const = default;
};

}  // namespace velto
