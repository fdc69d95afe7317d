#pragma once
// One member's reaction to a chat line, and the reading of the service's reaction entries,
// whose emoji may be that member's whole reaction list, sealed.
#include "platform/src/json.h"

#include <QList>
#include <optional>
#include <utility>

namespace velto {

struct ChatReaction {
    qint64 userId = 0;
    QString emoji{};
    qint64 times = 1;  // 1 to 999,999

    Json toJson() const;
    static std::optional<ChatReaction> fromJson(const Json& value);
    static QList<ChatReaction> allIn(const Json& value);
    // "😀 × 3" gives the smiley and 3; a text without a count gives itself and 1.
    static std::pair<QString, qint64> split(const QString& text);

    bool operator==(const ChatReaction&) const = default;
};

}  // namespace velto
