#pragma once
// The parts of a chat line that few lines have: schedule, why a line is held, the id a send is
// repeated under, reveal and expiry, album place, request ids, group invitations and the answers
// to requests and invitations, transcript, sealed body, a group line's audience and a system
// line's details.
// A line keeps them behind one shared part, read through ChatLine::extras() and changed
// through ChatLine::editExtras().
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QString>
#include <optional>

namespace velto {

struct ChatLineExtras {
    QString toDevice{};
    std::optional<Timestamp> sendAt{};
    qint64 scheduledId = 0;
    // Why the service holds the line back ("unread", "offline", ...), and the words shown for it.
    std::optional<QString> held{};
    QString heldDetail{};
    // The id an own line is sent and repeated under until the service confirms it.
    QString clientId{};
    std::optional<Timestamp> revealedAt{};
    std::optional<Timestamp> theirReactionAt{};
    qint64 addTo = 0;
    std::optional<Timestamp> expiresAt{};
    qint64 friendRequestId = 0;
    std::optional<QString> friendRequestAnswer{};
    qint64 deleteRequestId = 0;
    std::optional<QString> deleteRequestAnswer{};
    QString transcript{};
    // The body as it came while no key of this device opened it; empty once it was opened.
    QString sealed{};
    qint64 groupInvite = 0;
    std::optional<QString> groupInviteAnswer{};
    QString audience{};
    qint64 audienceWith = 0;
    Json system{};  // an object of details, or null for none

    bool operator==(const ChatLineExtras&) const = default;
};

}  // namespace velto
