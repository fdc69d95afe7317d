#pragma once
// The short English words for instants, ages, countdowns and file sizes that chat lists,
// bubbles, info sheets and file rows show. Instants are turned to local time first; "now" is the
// project clock unless given.
#include "toolkit_core/src/timestamp.h"
#include <QString>
#include <QTime>
#include <optional>

namespace velto::velto_when {

QString chatClock(Timestamp at);
// The same for a local time already worked out: working one out looks at the time zone each time.
QString chatClock(QTime local);
QString chatDate(Timestamp at, Timestamp now);
QString chatDay(Timestamp at, std::optional<Timestamp> now = std::nullopt);
QString chatWhen(std::optional<Timestamp> at);
bool sameChatDay(Timestamp a, Timestamp b);
QString chatAgo(Timestamp at, std::optional<Timestamp> now = std::nullopt);
QString shortAgo(Timestamp at);
QString sendsIn(Timestamp at);
QString liveUpdatedWords(Timestamp at);
QString fileSize(qint64 bytes);

}  // namespace velto::velto_when

namespace velto {

// A number of minutes as spoken words: "1 hour 1 minute", "0 seconds".
class VeltoMinutes {
public:
    static QString words(double minutes);

private:
    static QString plural(qint64 count, const QString& unit);
};

}  // namespace velto
