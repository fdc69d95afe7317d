/*
 * Chooses display names and one-line previews by trying sources in a fixed order, where the first
 * that applies wins. The neighbours' hooks are asked at each call, and each may be unset: a
 * missing hook gives a fallback word, the plain text or an empty string. wordsFor relies on
 * sessionInvite and locationWords for the lines whose raw content is not shown.
 */
#include "chat_simple/src/engine/chat_names.h"

#include "toolkit_core/src/clock.h"

#include <QRegularExpression>

namespace velto {

namespace {

// Session invitations carry a code that must never show in a preview.
const QRegularExpression& sessionCode() {
    // Matches "mc1:" at the start or after white space when at least 20 code characters follow, so
    // "mc1:abc" stays ordinary text. A "JoinSession?id=" matches anywhere in the text.
    static const QRegularExpression pattern(QStringLiteral("(^|\\s)mc1:[A-Za-z0-9+/=_-]{20,}|JoinSession\\?id="));
    return pattern;
}

QString locationWords(const ChatLocation& location) {
    // Neither a duration nor an end time means a single position. For a live one, the words depend
    // on the clock at the time of the call, so the same line later reads as ended.
    if (location.liveMinutes == 0 && !location.liveUntil) return QStringLiteral("Location");
    return location.isLive(Clock::nowUtc()) ? QStringLiteral("Live Location (Active)") : QStringLiteral("Live Location (Ended)");
}

}  // namespace

QString ChatNames::nameOf(const Conversation& conversation) const {
    if (conversation.isSelf()) return QStringLiteral("Yourself");
    if (conversation.isCircle()) {
        const auto name = hooks_.circleName ? hooks_.circleName(conversation.circleId()) : std::nullopt;
        return name.value_or(QStringLiteral("Circle"));
    }
    if (conversation.isHere()) return QStringLiteral("On This Device");
    if (conversation.groupId() > 0) return hooks_.emojiColour ? hooks_.emojiColour(conversation.name()) : conversation.name();
    return labelOf(conversation.userId());
}

// The friend's label comes before the name sent with the line, so a friend is shown under the same
// name in each chat. The conversation's member names help only when the line carries none.
QString ChatNames::authorOf(const Conversation& conversation, const ChatLine& line) const {
    if (line.fromMe) return QStringLiteral("You");
    if (auto label = friendLabel(line.fromUserId)) return *label;
    if (!line.fromName.isEmpty()) return line.fromName;
    const auto named = conversation.fields().memberNames.constFind(line.fromUserId);
    if (named != conversation.fields().memberNames.cend()) return *named;
    return labelOf(line.fromUserId);
}

std::optional<QString> ChatNames::friendLabel(qint64 userId) const {
    return hooks_.friendLabel ? hooks_.friendLabel(userId) : std::nullopt;
}

QString ChatNames::labelOf(qint64 userId) const { return hooks_.labelOf ? hooks_.labelOf(userId) : QString(); }

std::optional<QString> ChatNames::sessionInvite(const QString& text) {
    if (sessionCode().match(text).hasMatch()) return QStringLiteral("Sharing session invite");
    return std::nullopt;
}

QString ChatNames::wordsFor(const ChatLine& line) const {
    // Must stay ahead of the text check, which would return the message with its code in it.
    if (auto invite = sessionInvite(line.text)) return *invite;
    if (!line.text.trimmed().isEmpty()) return hooks_.emojiColour ? hooks_.emojiColour(line.text) : line.text;
    if (line.hidden && !line.fromMe && !line.extras().revealedAt) return QStringLiteral("Guarantee read · tap to read");
    if (line.extras().groupInvite > 0) return QStringLiteral("Invitation to a group");
    if (line.extras().friendRequestId > 0) return QStringLiteral("They asked to be your Velto One friend.");
    if (line.attachment) {
        const QString& kind = line.attachment->kind;
        if (kind == QLatin1String("image") || kind == QLatin1String("video") || kind == QLatin1String("audio")) {
            return line.attachment->label();
        }
        return QStringLiteral("File · ") + line.attachment->name;
    }
    if (line.audio) {
        return line.extras().transcript.isEmpty() ? QStringLiteral("Voice note") : QStringLiteral("Voice note · ") + line.extras().transcript;
    }
    if (line.location) return locationWords(*line.location);
    if (line.ping) return QStringLiteral("Poke");
    if (line.call) return QStringLiteral("Call");
    // Nothing to describe: callers get an empty string and not a placeholder.
    return QString();
}

}  // namespace velto
