#pragma once
// One reply to a post: its writer, its text, whether it is public, and the state the post's
// author gave it.
#include "broadcast/src/models/broadcast_person.h"

#include <QString>
#include <optional>

namespace velto {

struct BroadcastReply {
    qint64 id = 0;
    BroadcastPerson author;
    QString text;
    bool public_ = false;
    QString state;  // "approved", "pending", "declined", or "" when missing
    bool mine = false;

    // None without an integer "id".
    static std::optional<BroadcastReply> fromJson(const Json& object);

    bool approved() const { return state == QLatin1String("approved"); }
    bool pending() const { return state == QLatin1String("pending"); }
    bool declined() const { return state == QLatin1String("declined"); }

    bool operator==(const BroadcastReply&) const = default;
};

}  // namespace velto
