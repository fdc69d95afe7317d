/*
 * Sends a contact to chosen participants of a session and collects the ones received. An outgoing
 * contact leaves through the room as one frame per participant. An incoming one is tidied and
 * added to the in-memory list, then also written to the exchange's connection history when its
 * sender and number qualify, and the room redraws last.
 */
#include "session_share/src/services/session/shared_contacts.h"

#include <QDateTime>

namespace velto {

void SharedContacts::shareContact(const QString& name, const QString& number, const QList<Participant>& participants) {
    if (room_.isClosed() || (name.trimmed().isEmpty() && number.trimmed().isEmpty())) return;
    for (const Participant& participant : participants)
        room_.tell(participant.id, SessionFrame::SharedContact{
                                       .from = room_.ownSeatId(), .to = participant.id, .name = name, .number = number});
}

void SharedContacts::take(const SessionFrame::SharedContact& frame, const QString& sender) {
    // Trimming comes before the cut, so leading spaces do not use up the limit.
    const QString name = frame.name.trimmed().left(SessionRoom::nameLimit);
    const QString number = frame.number.trimmed();
    // A contact revealed by name only comes without a number; one without a name is dropped.
    if (name.isEmpty()) return;
    // Null when the sender has no seat; the contact is then still listed, under the unknown name,
    // but gets no history row.
    const Participant* peer = room_.seats().find(sender);
    const QString senderName = room_.nameOf(sender, Participant::unknownName);
    receivedContacts_.append(
        SharedContact{.senderName = senderName, .senderSeat = Seating::seatFor(sender), .name = name, .number = number});
    if (peer) {
        const qint64 memberId = exchange_.rememberable(*peer);
        const std::optional<QString> normal = PhoneNormalizer(exchange_.countryCode()).normalize(number);
        if (memberId > 0 && normal)
            exchange_.keepHistory({ConnectRow{.number = *normal,
                                              .memberId = memberId,
                                              .memberName = peer->name,
                                              .lastSeen = QDateTime::currentDateTime()}});
    }
    room_.redraw();
}

}  // namespace velto
