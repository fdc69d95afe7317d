#pragma once
// A poke another participant sent this member, and the notice that someone has not opened
// this member's pokes yet.
#include <QString>

namespace velto {

struct ChatMessage {
    QString from;  // the sender's seat id
    QString name;
    QString text;
    bool toEveryone = false;

    // "Ana, to everyone" or "Poke from Ana".
    QString heading() const {
        return toEveryone ? name + QStringLiteral(", to everyone") : QStringLiteral("Poke from ") + name;
    }

    bool operator==(const ChatMessage&) const = default;
};

struct QueuedNotice {
    QString from;  // the seat id of the person who has not opened them
    QString name;
    qint64 waiting = 1;

    QString sentence() const {
        if (waiting < 2) return name + QStringLiteral(" has not opened your last message yet.");
        return name + QStringLiteral(" has not opened your last ") + QString::number(waiting) +
               QStringLiteral(" messages.");
    }

    bool operator==(const QueuedNotice&) const = default;
};

}  // namespace velto
