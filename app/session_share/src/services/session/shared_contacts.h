#pragma once
// Contacts the participants of a session give each other one at a time, and the ones this
// member was given, in the order they arrived.
#include "session_share/src/services/session/contact_exchange.h"
#include "session_share/src/services/session/session_room.h"

#include <QList>
#include <QString>

namespace velto {

// A contact another participant gave this member in the session.
struct SharedContact {
    QString senderName;
    int senderSeat = 0;
    QString name;
    QString number;

    bool operator==(const SharedContact&) const = default;
};

class SharedContacts {
public:
    // The contacts are recorded in the exchange's connection history.
    SharedContacts(SessionRoom& room, ContactExchange& exchange) : room_(room), exchange_(exchange) {}

    // Gives one contact to each of the participants.
    void shareContact(const QString& name, const QString& number, const QList<Participant>& participants);
    const QList<SharedContact>& receivedContacts() const { return receivedContacts_; }
    void take(const SessionFrame::SharedContact& frame, const QString& sender);

private:
    SessionRoom& room_;
    ContactExchange& exchange_;
    QList<SharedContact> receivedContacts_;
};

}  // namespace velto
