// The preview words of a line, for notices, quotes, searches and the chats list.
#include "chat_simple/src/engine/velto_chat.h"

#include "toolkit_core/src/clock.h"

#include <QRegularExpression>

namespace velto {

namespace {

// Session invitations carry a code that must never show in a preview.
const QRegularExpression& sessionCode() {
    // Matches "mc1:" at the start or after white space with at least 20 code characters behind it,
    // or "JoinSession?id=" anywhere. A short "mc1:abc" is ordinary text. The pattern is built once
    // and shared.
    static const QRegularExpression pattern(QStringLiteral("(^|\\s)mc1:[A-Za-z0-9+/=_-]{20,}|JoinSession\\?id="));
    return pattern;
}

// Neither minutes nor an end time means a plain location. For a live one the words depend on the
// present time, so the same line reads differently once it has ended.
QString locationWords(const ChatLocation& location) {
    if (location.liveMinutes == 0 && !location.liveUntil) return QStringLiteral("Location");
    return location.isLive(Clock::nowUtc()) ? QStringLiteral("Live Location (Active)") : QStringLiteral("Live Location (Ended)");
}

}  // namespace

std::optional<QString> VeltoChat::sessionInvite(const QString& text) {
    // One match anywhere replaces the whole text, including the words around the code.
    if (sessionCode().match(text).hasMatch()) return QStringLiteral("Sharing session invite");
    return std::nullopt;
}

// The first check that fits decides, so their order matters. The invitation comes first to keep
// its code out of the preview, and text comes before attachments: a photo with the caption "Beach"
// reads "Beach". A line that fits nothing gives an empty string.
QString VeltoChat::wordsFor(const ChatLine& line) {
    if (auto invite = sessionInvite(line.text)) return *invite;
    if (!line.text.trimmed().isEmpty()) return hooks.emojiColour ? hooks.emojiColour(line.text) : line.text;
    if (line.hidden && !line.fromMe && !line.extras().revealedAt) return QStringLiteral("Guarantee read · tap to read");
    if (line.extras().groupInvite > 0) return QStringLiteral("Invitation to a group");
    if (line.extras().friendRequestId > 0) return QStringLiteral("They asked to be your Velto One friend.");
    if (line.attachment) {
        const QString& kind = line.attachment->kind;
        if (kind == QLatin1String("image") || kind == QLatin1String("video") || kind == QLatin1String("audio")) {
            return line.attachment->label();
        }
        // Other kinds show their name, such as "File · report.pdf".
        return QStringLiteral("File · ") + line.attachment->name;
    }
    if (line.audio) {
        return line.extras().transcript.isEmpty() ? QStringLiteral("Voice note") : QStringLiteral("Voice note · ") + line.extras().transcript;
    }
    if (line.location) return locationWords(*line.location);
    if (line.ping) return QStringLiteral("Poke");
    if (line.call) return QStringLiteral("Call");
    return QString();
}

}  // namespace velto
