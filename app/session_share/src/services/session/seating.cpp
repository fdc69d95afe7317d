#include "session_share/src/services/session/seating.h"

#include <limits>

namespace velto {

int Seating::seatFor(const QString& id) {
    if (id == hubSeat) return 0;
    // Nine digits always fit an int; a longer run is no seat this system hands out.
    constexpr int maxDigits = std::numeric_limits<int>::digits10;
    int seat = 0;
    int digits = 0;
    for (QChar c : id) {
        if (c < u'0' || c > u'9') continue;
        if (++digits > maxDigits) return 0;
        seat = seat * 10 + (c.unicode() - u'0');
    }
    return seat;
}

void Seating::clear() {
    order_.clear();
    byId_.clear();
    nextSeat_ = 1;
}

QList<Participant> Seating::all() const {
    QList<Participant> list;
    for (const QString& id : order_) list.append(byId_.value(id));
    return list;
}

QList<Participant> Seating::present() const {
    QList<Participant> list;
    for (const QString& id : order_)
        if (byId_[id].present) list.append(byId_[id]);
    return list;
}

Participant* Seating::find(const QString& id) {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &*it;
}

const Participant* Seating::find(const QString& id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &*it;
}

Participant* Seating::findDevice(const QString& device) {
    if (device.isEmpty()) return nullptr;
    for (const QString& id : order_)
        if (byId_[id].device == device) return &byId_[id];
    return nullptr;
}

void Seating::put(Participant participant) {
    if (!byId_.contains(participant.id)) order_.append(participant.id);
    byId_.insert(participant.id, std::move(participant));
}

bool Seating::isFull() const {
    int count = 0;
    for (const Participant& participant : byId_)
        if (participant.present) ++count;
    return count > maxPresentGuests;
}

QString Seating::takeNewSeat() { return QStringLiteral("p") + QString::number(nextSeat_++); }

}  // namespace velto
