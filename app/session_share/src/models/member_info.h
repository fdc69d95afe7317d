#pragma once
// One person in a session as the hub describes them to its guests, in welcome and member frames.
#include "toolkit_core/src/json_value.h"

#include <QString>

namespace velto {

struct MemberInfo {
    static inline const QString defaultName = QStringLiteral("Peer");

    QString id{};  // the seat id: "hub", or "p" and a number
    QString name = defaultName;
    bool shareNames = false;
    bool remember = false;
    qint64 userId = 0;
    qint64 accountDevice = 0;

    // "id", "name", "shareNames", "remember", then the two ids only when above 0.
    Json toJson() const;
    // Lenient: a missing or mistyped key gives its default; the ids take any JSON number,
    // truncated. Anything that is no object reads as an empty one.
    static MemberInfo fromJson(const Json& object);

    bool operator==(const MemberInfo&) const = default;
};

}  // namespace velto
