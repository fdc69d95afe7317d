// The marks that special files carry in their names, and the words and lengths shown for them.
#include "chat_simple/src/models/chat_attachment.h"

#include <QRegularExpression>
#include <cmath>

namespace velto {

namespace {

// The test minds case, so the checks below match lower-case marks, while labelOf and generatedName
// lower the name before they ask.
bool startsWith(const QString& name, const char* mark) { return name.startsWith(QLatin1String(mark)); }

const QLatin1String shareEnding(".veltochat");

}  // namespace

bool ChatAttachment::isVideoMessage() const { return startsWith(name, "video-message-"); }
bool ChatAttachment::isCallRecording() const { return startsWith(name, "call-recording-"); }
bool ChatAttachment::isSelfieSend() const { return startsWith(name, "selfie-send-"); }
bool ChatAttachment::isSelfieVideo() const { return startsWith(name, "selfie-video-"); }
// A bare "selfie-" is not enough here; the name must carry one of the four full marks.
bool ChatAttachment::isSelfie() const {
    return isSelfieSend() || isSelfieVideo() || startsWith(name, "selfie-ping-") || startsWith(name, "selfie-instant-");
}
bool ChatAttachment::isReactionPicture() const { return startsWith(name, "reaction-picture-"); }
bool ChatAttachment::isConversationShare() const { return name.toLower().endsWith(shareEnding); }

// Takes the title out of the file name: "Trip - Phone.veltochat" loses its ending, then everything
// from the last " - ", and gives "Trip". Only the last " - " cuts, so "A - B - Phone.veltochat"
// keeps "A - B".
QString ChatAttachment::conversationShareTitle() const {
    const qsizetype end = name.lastIndexOf(shareEnding, -1, Qt::CaseInsensitive);
    if (end < 0) return {};
    QString title = name.left(end);
    const qsizetype source = title.lastIndexOf(QLatin1String(" - "));
    if (source >= 0) title = title.left(source);
    // The bare word "Conversation" counts as no title, so the caller gets the same empty text as
    // for a name without the ending.
    if (title == QLatin1String("Conversation")) return {};
    return title.trimmed();
}

QString ChatAttachment::labelOf(const QString& name, const QString& kind) {
    const QString lower = name.toLower();
    if (startsWith(lower, "video-message-")) return QStringLiteral("Video note");
    if (startsWith(lower, "call-recording-")) return QStringLiteral("Call recording");
    // This mark must be tested before the shorter "selfie-", which would match it too and lose the
    // word "video".
    if (startsWith(lower, "selfie-video-")) return QStringLiteral("Selfie video");
    if (startsWith(lower, "selfie-")) return QStringLiteral("Selfie");
    if (startsWith(lower, "reaction-picture-")) {
        return kind == QLatin1String("video") ? QStringLiteral("Video") : QStringLiteral("Photo");
    }
    if (kind == QLatin1String("image")) return QStringLiteral("Photo");
    if (kind == QLatin1String("video")) return QStringLiteral("Video");
    // Any other kind ends here, so a caller must not pass a plain document and expect its name
    // back; label() sees to that.
    return QStringLiteral("Audio");
}

bool ChatAttachment::generatedName(const QString& name) {
    // At least six digits must follow the word: "photo_123456.jpg" counts as machine-made,
    // "photo-12.jpg" as a name someone gave.
    static const QRegularExpression stamped(QStringLiteral(R"(^(photo|video|image|audio|recording|burst)[-_]\d{6,})"));
    const QString lower = name.toLower();
    for (const char* mark : {"video-message-", "call-recording-", "selfie-", "reaction-picture-", "voice-"}) {
        if (startsWith(lower, mark)) return true;
    }
    return stamped.match(lower).hasMatch();
}

QString ChatAttachment::label() const {
    // Pictures and videos get a word whatever their name, so "beach.png" reads "Photo". Other
    // files keep their name unless it is machine-made, and are then labelled as audio.
    const bool picture = kind == QLatin1String("image") || kind == QLatin1String("video");
    if (!picture && !generatedName(name)) return name;
    return labelOf(name, picture ? kind : QStringLiteral("audio"));
}

std::optional<qint64> ChatAttachment::videoSeconds() const {
    // The digits must stand right before the file ending: "video-message-1700-12s.mp4" gives 12. A
    // number too long for 64 bits fails the conversion below and gives none.
    static const QRegularExpression secondsInName(QStringLiteral(R"(-(\d+)s\.[A-Za-z0-9]+$)"));
    const auto match = secondsInName.match(name);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 seconds = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(seconds) : std::nullopt;
}

QString ChatAttachment::videoMessageName(qint64 nowMillis, std::optional<double> seconds) {
    QString result = QStringLiteral("video-message-") + QString::number(nowMillis);
    // The part is written in the form videoSeconds reads back; 12.6 seconds becomes "-13s".
    if (seconds && *seconds > 0) result += QStringLiteral("-%1s").arg(std::llround(*seconds));
    return result + QLatin1String(".mp4");
}

QString ChatAttachment::lengthOf(std::optional<qint64> seconds) {
    if (!seconds || *seconds <= 0) return {};
    // For 3675 seconds this leaves 15, and 61 whole minutes; those split into 1 hour and 1 minute
    // below, giving "1:01:15".
    const qint64 s = *seconds % 60;
    const qint64 minutes = *seconds / 60;
    if (minutes < 60) return QStringLiteral("%1:%2").arg(minutes).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(minutes / 60)
        .arg(minutes % 60, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

}  // namespace velto
