#pragma once
// The people of one session and their seats: "hub" for the host, "p1", "p2" … for guests in
// the order in which they first joined. Participants who left are kept, so a returning device
// gets its old seat back.
#include "session_share/src/models/member_info.h"
#include "session_share/src/models/participant.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace velto {

class Seating {
public:
    static inline const QString hubSeat = QStringLiteral("hub");
    // More present guests than this and the session is full.
    static constexpr int maxPresentGuests = 10;

    // "hub" gives 0; any other id the number of its decimal digits, or 0 when it has none or
    // when they run longer than a seat number can be.
    static int seatFor(const QString& id);

    void clear();
    // All participants, present or not, in order of first arrival.
    QList<Participant> all() const;
    QList<Participant> present() const;
    Participant* find(const QString& id);
    const Participant* find(const QString& id) const;
    Participant* findDevice(const QString& device);
    // Adds it, or replaces the entry of the same seat (dropping what that one had learned).
    void put(Participant participant);
    bool isEmpty() const { return order_.isEmpty(); }
    bool isFull() const;
    // The seat for a new guest: "p" and the next number, which then grows.
    QString takeNewSeat();

private:
    QStringList order_;
    QMap<QString, Participant> byId_;
    int nextSeat_ = 1;
};

}  // namespace velto
