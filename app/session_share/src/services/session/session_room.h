#pragma once
// What the parts of one session share with the controller that holds them: who is seated,
// the way to reach them, and the one place a change is told to the screens. The controller is
// the one room of a session; tests drive a part with a room of their own.
#include "session_share/src/models/participant.h"
#include "session_share/src/models/session_frame.h"
#include "session_share/src/services/session/seating.h"

#include <QString>
#include <optional>

namespace velto {

class SessionRoom {
public:
    // Longest name kept from a peer.
    static constexpr qsizetype nameLimit = 100;

    virtual ~SessionRoom() = default;

    virtual bool isHub() const = 0;
    // Disposed of: nothing it shows changes any more.
    virtual bool isClosed() const = 0;
    virtual const QString& ownSeatId() const = 0;
    virtual Seating& seats() = 0;
    virtual const Seating& seats() const = 0;
    // To one seat; a guest reaches every seat through the host.
    virtual void tell(const QString& seat, const SessionFrame& frame) = 0;
    virtual void broadcast(const SessionFrame& frame, const QString& except) = 0;
    // What the screens draw changed.
    virtual void redraw() = 0;
    // A one-line detail under the session's phase.
    virtual void showDetail(const QString& detail) = 0;
    // The name of the own contact with that digest, or none.
    virtual std::optional<QString> nameForDigest(const QString& digest) const = 0;

    // The sender's participant name, or the fallback for an unknown host or guest.
    QString nameOf(const QString& sender, const QString& unknownGuest) const {
        if (const Participant* peer = seats().find(sender)) return peer->name;
        return sender == Seating::hubSeat ? QStringLiteral("The host") : unknownGuest;
    }
};

}  // namespace velto
