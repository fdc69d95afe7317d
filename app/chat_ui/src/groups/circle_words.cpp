/*
 * Turns circle events and sent chat lines into short English sentences. An event whose kind is
 * known here is worded from its data, and other kinds fall back to the text stored with the event.
 * For sent lines, the first line supplies the message words and decides between location and voice
 * note, while attachments are collected from all the lines and counted. Names come through the
 * caller's labelOf, so nothing here looks up a person itself.
 */
#include "chat_ui/src/groups/circle_words.h"

#include "chat_simple/src/models/chat_attachment.h"

#include <algorithm>

namespace velto {

namespace {

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Only a count of exactly 1 takes the singular, so 0 reads "0 hours".
QString plural(qsizetype count, const QString& one, const QString& many) {
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

// " (1:05)" when the length has words, else nothing.
QString lengthPart(std::optional<qint64> seconds) {
    const QString length = ChatAttachment::lengthOf(seconds);
    return length.isEmpty() ? QString() : QStringLiteral(" (") + length + QLatin1Char(')');
}

// Expects at least one attachment. With none, all_of is true for any test and the result would be
// "Sent 0 photos"; circleSentWords() returns before that can happen.
QString attachmentsWords(const QList<ChatAttachment>& attachments) {
    if (attachments.size() == 1) {
        const ChatAttachment& only = attachments.first();
        // Tested before the kind, or a video note of kind "video" would be worded as a plain
        // video.
        if (only.name.startsWith(QLatin1String("video-message-")))
            return QStringLiteral("Sent a video note") + lengthPart(only.lengthSeconds());
        if (only.kind == QLatin1String("image")) return QStringLiteral("Sent a photo");
        if (only.kind == QLatin1String("video")) return QStringLiteral("Sent a video") + lengthPart(only.lengthSeconds());
        if (only.kind == QLatin1String("audio")) return QStringLiteral("Sent a recording") + lengthPart(only.lengthSeconds());
        return QStringLiteral("Sent a file: ") + only.name;
    }
    const QString count = QString::number(attachments.size());
    const auto all = [&](std::function<bool(const QString&)> test) {
        return std::all_of(attachments.begin(), attachments.end(), [&](const ChatAttachment& a) { return test(a.kind); });
    };
    // The uniform cases come before the mixed one, which would match them too. One image and one
    // video fail the first two tests and give "Sent 2 photos and videos"; an image with an audio
    // gives "Sent 2 files".
    if (all([](const QString& kind) { return kind == QLatin1String("image"); })) return QStringLiteral("Sent ") + count + QStringLiteral(" photos");
    if (all([](const QString& kind) { return kind == QLatin1String("video"); })) return QStringLiteral("Sent ") + count + QStringLiteral(" videos");
    if (all([](const QString& kind) { return kind == QLatin1String("image") || kind == QLatin1String("video"); }))
        return QStringLiteral("Sent ") + count + QStringLiteral(" photos and videos");
    return QStringLiteral("Sent ") + count + QStringLiteral(" files");
}

}  // namespace

QString circleNames(const QList<qint64>& ids, const LabelOf& labelOf) {
    if (ids.isEmpty()) return QStringLiteral("nobody");
    QStringList names;
    // Asks for three labels at most, however long the list is. Five ids give three names and " and
    // 2 more".
    for (qsizetype i = 0; i < std::min<qsizetype>(ids.size(), 3); ++i) names << labelOf(ids[i]);
    QString words = names.join(QStringLiteral(", "));
    if (ids.size() > 3) words += QStringLiteral(" and ") + QString::number(ids.size() - 3) + QStringLiteral(" more");
    return words;
}

QString circleHoursWords(qint64 hours) {
    // The test for more than 0 is needed because 0 is also divisible by 24. So 24 gives "1 day",
    // 25 gives "25 hours" and 0 gives "0 hours".
    if (hours > 0 && hours % 24 == 0) return plural(hours / 24, QStringLiteral("day"), QStringLiteral("days"));
    return plural(hours, QStringLiteral("hour"), QStringLiteral("hours"));
}

QString circleEventWords(const CircleEvent& event, const LabelOf& labelOf) {
    const QList<qint64> members = event.members();
    const QString names = circleNames(members, labelOf);
    if (event.kind == QLatin1String("created"))
        return members.isEmpty() ? QStringLiteral("Circle created") : QStringLiteral("Circle created with ") + names;
    if (event.kind == QLatin1String("renamed")) {
        const std::optional<QString> from = json::optionalText(event.data, "from");
        const std::optional<QString> to = json::optionalText(event.data, "to");
        // Both names are needed for the long form; if either is absent the event just reads
        // "Renamed".
        if (from && to) return QStringLiteral("Renamed from ") + quoted(*from) + QStringLiteral(" to ") + quoted(*to);
        return QStringLiteral("Renamed");
    }
    if (event.kind == QLatin1String("added")) return QStringLiteral("Added ") + names;
    if (event.kind == QLatin1String("removed")) return QStringLiteral("Took ") + names + QStringLiteral(" off the circle");
    if (event.kind == QLatin1String("picture")) {
        return json::flag(event.data, "removed") ? QStringLiteral("Removed the picture") : QStringLiteral("Changed the picture");
    }
    const QString each = QStringLiteral(" each");
    // The names take the place of a closing " each": a text "X each" with members Ann and Bob
    // becomes "X Ann, Bob". Without members, or without that ending, the text is left as it is.
    if (!members.isEmpty() && event.text.endsWith(each)) return event.text.chopped(each.size()) + QLatin1Char(' ') + names;
    return event.text;
}

QString circleSentWords(const QList<ChatLine>& lines) {
    if (lines.isEmpty()) return QStringLiteral("Sent");
    const ChatLine& first = lines.first();
    const QString words = first.text.trimmed();
    // Left empty for blank text, so no sentence ends in a stray colon. Two photos whose first line
    // says "Look" give "Sent 2 photos: Look".
    const QString then = words.isEmpty() ? QString() : QStringLiteral(": ") + words;
    if (first.location) return QStringLiteral("Sent your location") + then;
    if (first.audio) return QStringLiteral("Sent a voice note") + lengthPart(first.audio->seconds) + then;
    // Words on later lines are not used; those lines count only through their attachments.
    QList<ChatAttachment> attachments;
    for (const ChatLine& line : lines)
        if (line.attachment) attachments.append(*line.attachment);
    if (attachments.isEmpty()) return QStringLiteral("Sent: ") + words;
    return attachmentsWords(attachments) + then;
}

}  // namespace velto
