#pragma once
// The words of a circle's history: one line per event for the circle page and the chats list,
// and the text of the "sent" event the fan-out writes for the lines it sent.
#include "chat_simple/src/models/chat_line.h"
#include "zavevid/src/friend_circle.h"

#include <QList>
#include <QString>
#include <functional>

namespace velto {

using LabelOf = std::function<QString(qint64 userId)>;

// "nobody"; up to three names joined by ", "; four or more give three names, " and ", the count
// left over and " more".
QString circleNames(const QList<qint64>& ids, const LabelOf& labelOf);
// "2 days" for a whole number of days, else "36 hours" ("1 day", "1 hour").
QString circleHoursWords(qint64 hours);
QString circleEventWords(const CircleEvent& event, const LabelOf& labelOf);
// The "sent" event's text for the lines one fan-out step handled, in order.
QString circleSentWords(const QList<ChatLine>& lines);

}  // namespace velto
