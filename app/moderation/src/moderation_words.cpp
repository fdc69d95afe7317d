/*
 * Builds the console's English lines from a report or a person. The longer lines are put together
 * from the small functions: keys go through kindWord() and reasonWords(), times through when(),
 * and separate facts are joined with kDot. The current time comes in as an argument, so a caller
 * can use one `now` for all the lines of a screen.
 */
#include "moderation/src/moderation_words.h"

#include "api_client/src/server_time.h"

#include <QStringList>

namespace velto::moderationWords {

namespace {
const QString kDot = QStringLiteral(" · ");
}

// An unknown or empty kind reads as "Member", whereas reasonWords() hands an unknown key back so
// that it stays visible.
QString kindWord(const QString& kind) {
    if (kind == QLatin1String("status")) return QStringLiteral("Post");
    if (kind == QLatin1String("reply")) return QStringLiteral("Post reply");
    if (kind == QLatin1String("message")) return QStringLiteral("Message");
    return QStringLiteral("Member");
}

QString reasonWords(const QString& reason) {
    if (reason == QLatin1String("spam")) return QStringLiteral("Spam or scams");
    if (reason == QLatin1String("harassment")) return QStringLiteral("Harassment or bullying");
    if (reason == QLatin1String("inappropriate")) return QStringLiteral("Inappropriate pictures or words");
    if (reason == QLatin1String("impersonation")) return QStringLiteral("Pretending to be someone else");
    if (reason == QLatin1String("other")) return QStringLiteral("Something else");
    return reason;
}

QString when(const std::optional<Timestamp>& time, const QDateTime& now) {
    return time ? dayAndClock12(time->toLocal(), now) : QString();
}

QString kindAndReason(const ModerationReport& report) {
    return kindWord(report.kind) + kDot + reasonWords(report.reason);
}

QString excerpt(const ModerationReport& report) { return report.content.isEmpty() ? report.details : report.content; }

// Report 12 without a time, closed as "removed", against a suspended member with 3 reports gives
// "#12 · Closed: removed · Suspended · 3 reports".
QString tileFacts(const ModerationReport& report, const QDateTime& now) {
    QStringList parts{QStringLiteral("#") + QString::number(report.id), when(report.reportedAt, now)};
    if (!report.open()) parts << QStringLiteral("Closed: ") + report.outcome;
    if (report.reported.suspended) parts << QStringLiteral("Suspended");
    // A count of one is left out, as the tile already stands for a report; this also means the
    // plural is always right here.
    if (report.reported.reports > 1) parts << QString::number(report.reported.reports) + QStringLiteral(" reports");
    // when() returns an empty text for a missing time; without this step the join would put two
    // separators side by side.
    parts.removeAll(QString());
    return parts.join(kDot);
}

QString summaryLine(const ModerationReport& report, const QDateTime& now) {
    QString line = QStringLiteral("Reported ") + when(report.reportedAt, now);
    // Any status other than "open" counts as closed, not just the word "closed".
    if (!report.open())
        line += QStringLiteral(", closed ") + when(report.handledAt, now) + QStringLiteral(" (") + report.outcome +
                QLatin1Char(')');
    return line;
}

// PIN "AB12", userId 7 and one report give "AB12 · Velto #7 · 1 report". A count of zero is left
// out even with state.
QString personLine(const ModerationPerson& person, bool withState) {
    QStringList parts;
    if (person.pin) parts << *person.pin;
    parts << QStringLiteral("Velto #") + QString::number(person.userId);
    if (withState && person.reports > 0)
        parts << QString::number(person.reports) + (person.reports == 1 ? QStringLiteral(" report") : QStringLiteral(" reports"));
    return parts.join(kDot);
}

QString suspendedLine(const ModerationPerson& person, const QDateTime& now) {
    if (!person.suspended) return {};
    QString line = QStringLiteral("Suspended ") +
                   (person.suspendedUntil ? QStringLiteral("until ") + when(person.suspendedUntil, now)
                                          : QStringLiteral("until lifted"));
    // A non-empty text here also proves that the optional holds a value, which the dereference
    // relies on.
    if (!person.suspendedReason.value_or(QString()).isEmpty()) line += QStringLiteral(": ") + *person.suspendedReason;
    return line;
}

QString nowLine(const ModerationReport& report) {
    // Tested first because it outranks `exists`: content that is still stored but taken down must
    // read as taken down.
    if (report.takenDown) return QStringLiteral("Now: Taken down");
    return report.exists ? QStringLiteral("Now: Still there") : QStringLiteral("Now: Gone (deleted by its owner)");
}

QString videoWords(qint64 bytes) {
    // The divisor is 1024 * 1024, so 1572864 bytes read as "1.5 MB". QString::number ignores the
    // locale and writes a decimal point.
    return QStringLiteral("Video, ") + QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

}  // namespace velto::moderationWords
