#pragma once
// One friend of the signed-in member as the service describes them, with the name the app
// shows for them. Read from the service's answer and from the friends file alike; written to
// the file without the values that only a fresh answer tells (presence, picture time).
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>

namespace velto {

// A friend record whose JSON holds a value of the wrong kind.
class FriendFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct VeltoFriend {
    static constexpr int kColourSlots = 16;

    qint64 userId = 0;
    bool mutual = false;
    std::optional<QDateTime> since;  // local time
    std::optional<QString> publicNickname;
    std::optional<QString> publicPin;
    std::optional<QString> displayName;  // the private name this member gave them
    std::optional<int> preferredColour;
    std::optional<QString> lastOnline;   // "now" or a date-time text
    std::optional<QString> lastReached;  // "now" or a date-time text
    std::optional<Timestamp> pictureAt;

    // The private name when it is not blank, else their nickname, pin or "Velto member".
    QString label() const;
    // Their pin under the label, unless the label already ends with it.
    std::optional<QString> subtitle() const;

    // Throws FriendFormatError when a key holds a value of the wrong JSON kind.
    static VeltoFriend fromServer(const Json& value);
    Json toJson() const;
};

}  // namespace velto
