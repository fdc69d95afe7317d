/*
 * Joins timed words into one text and divides with rounding up, so that 61 seconds at 60 a unit
 * count as two units.
 */
#include "chat_services/src/transcripts/transcript_pieces.h"

#include <QStringList>

namespace velto {

QString joinedWords(const std::vector<TimedWords>& parts) {
    QStringList texts;
    for (const TimedWords& part : parts) {
        const QString text = part.text().trimmed();
        if (!text.isEmpty()) texts.append(text);
    }
    return texts.join(QLatin1Char(' '));
}

qint64 ceilDiv(qint64 a, qint64 b) { return b <= 0 ? a : (a + b - 1) / b; }

}  // namespace velto
