#pragma once
// Another member as the service describes them to the signed-in member: names, PIN,
// friendship, presence and battery. Read leniently from the service's answer and the kept
// copy; odd values read as none.
#include "members/src/member_batteries.h"
#include "platform/src/json.h"

#include <QString>
#include <optional>

namespace velto {

struct MemberProfile {
    qint64 userId = 0;
    std::optional<QString> publicNickname;
    std::optional<QString> displayName;  // the private name the signed-in member gave them
    std::optional<QString> publicPin;
    bool mutualZavevid = false;
    std::optional<QString> lastOnline;   // "now" or a date-time text
    std::optional<QString> lastReached;  // "now" or a date-time text
    std::optional<MemberBattery> battery;

    // `userId` when the value carries no usable "userId".
    static MemberProfile fromJson(const Json& value, qint64 userId);
    // Without the battery: a kept profile never carries one.
    Json toJson() const;
    // lastReached is kept when none is given.
    MemberProfile withLastOnline(std::optional<QString> lastOnline,
                                 std::optional<std::optional<QString>> lastReached = std::nullopt) const;
    // Their private name, else their nickname, else their PIN (or `pinFallback`), else
    // "Velto member".
    QString shown(const std::optional<QString>& pinFallback = std::nullopt) const;

    bool operator==(const MemberProfile&) const = default;
};

}  // namespace velto
