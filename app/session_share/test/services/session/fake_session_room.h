#pragma once
// A room for driving one part of a session alone: it seats whom the test puts in it and keeps
// every frame the part sends, with where it went.
#include "session_share/src/services/session/session_room.h"

#include <QList>
#include <QMap>
#include <utility>

namespace velto {

class FakeSessionRoom : public SessionRoom {
public:
    struct Sent {
        QString to;  // the seat, or "*" for everyone but `except`
        SessionFrame frame;
    };

    bool hub = true;
    bool closed = false;
    QString ownSeat = Seating::hubSeat;
    Seating seating;
    QList<Sent> sent;
    int redraws = 0;
    QStringList details;
    QMap<QString, QString> digestNames;

    bool isHub() const override { return hub; }
    bool isClosed() const override { return closed; }
    const QString& ownSeatId() const override { return ownSeat; }
    Seating& seats() override { return seating; }
    const Seating& seats() const override { return seating; }
    void tell(const QString& seat, const SessionFrame& frame) override { sent.append({seat, frame}); }
    void broadcast(const SessionFrame& frame, const QString&) override { sent.append({QStringLiteral("*"), frame}); }
    void redraw() override { ++redraws; }
    void showDetail(const QString& detail) override { details.append(detail); }
    std::optional<QString> nameForDigest(const QString& digest) const override {
        if (!digestNames.contains(digest)) return std::nullopt;
        return digestNames.value(digest);
    }

    void seat(const QString& id, const QString& name) { seating.put(Participant{.id = id, .name = name}); }
};

}  // namespace velto
