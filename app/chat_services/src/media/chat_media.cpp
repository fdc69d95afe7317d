/*
 * Builds the record of one media item from a chat line, derives its key and file names from that
 * record, and turns it into and out of the JSON the store's index holds. A record starts in `of`,
 * which leaves the chat key, peer, group, kept file and poster for the caller to fill. `toJson`
 * and `fromJson` must change together, since a field is found again only under the name it was
 * written with.
 */
#include "chat_services/src/media/chat_media.h"

#include <QDateTime>
#include <QRegularExpression>

namespace velto {

namespace {

// The UTC form ends in "Z", which makes the parse in `timeOf` read the same instant back whatever
// time zone the device is in by then.
QString utcText(Timestamp at) { return at.toUtc().toString(Qt::ISODateWithMs); }

// Anything but a valid ISO text gives none, and `fromJson` decides what that means: a fixed old
// date for "at", no expiry for "expires".
std::optional<Timestamp> timeOf(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const QDateTime time = QDateTime::fromString(json::toText(value), Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return Timestamp::fromDateTime(time);
}

// The name's own ending comes first, then the media type, then the kind, so there is a result even
// when name and type are both empty.
QString extensionOf(const ChatMedia& media) {
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,5}$"));
    const qsizetype dot = media.name.lastIndexOf(QLatin1Char('.'));
    // A dot at the very start or end marks no extension: "clip.MOV" gives "mov", while ".png" and
    // "clip." go on to the media type.
    if (dot > 0 && dot < media.name.size() - 1) {
        const QString extension = media.name.mid(dot + 1).toLower();
        // The extension becomes part of a file name on disk, so an ending of more than five
        // characters or with other signs, such as "backup" or "a b", is passed over.
        if (plain.match(extension).hasMatch()) return extension;
    }
    if (media.isSound()) return ChatMedia::soundExtension(media.mime);
    static const QHash<QString, QString> byMime{{QStringLiteral("image/png"), QStringLiteral("png")},
                                                {QStringLiteral("image/gif"), QStringLiteral("gif")},
                                                {QStringLiteral("image/webp"), QStringLiteral("webp")},
                                                {QStringLiteral("video/quicktime"), QStringLiteral("mov")},
                                                {QStringLiteral("video/webm"), QStringLiteral("webm")}};
    if (byMime.contains(media.mime)) return byMime.value(media.mime);
    // "image/jpeg" is not in the table and ends here as "jpg" through its kind; whatever is
    // neither sound nor picture becomes "mp4".
    return media.isPicture() ? QStringLiteral("jpg") : QStringLiteral("mp4");
}

}  // namespace

// One server id may have both an attachment and a voice note, and the letter keeps them apart: 42
// gives "a42" and "v42", a local line -3 gives "a-3".
QString ChatMedia::keyOf(qint64 serverId, bool voice) {
    return (voice ? QStringLiteral("v") : QStringLiteral("a")) + QString::number(serverId);
}

// A type without a slash, the empty one included, counts as "m4a". A subtype not listed is its own
// extension, so "audio/flac" gives "flac".
QString ChatMedia::soundExtension(const QString& mime) {
    const qsizetype slash = mime.indexOf(QLatin1Char('/'));
    if (slash < 0) return QStringLiteral("m4a");
    const QString subtype = mime.mid(slash + 1);
    if (subtype == QLatin1String("mpeg")) return QStringLiteral("mp3");
    if (subtype == QLatin1String("mp4") || subtype == QLatin1String("x-m4a") || subtype == QLatin1String("aac"))
        return QStringLiteral("m4a");
    if (subtype == QLatin1String("ogg") || subtype == QLatin1String("opus")) return QStringLiteral("ogg");
    if (subtype == QLatin1String("wav") || subtype == QLatin1String("x-wav")) return QStringLiteral("wav");
    return subtype;
}

QString ChatMedia::voiceName(qint64 serverId, const QString& mime) {
    return QStringLiteral("voice_%1.%2").arg(serverId).arg(soundExtension(mime));
}

// Only the extension comes from the sender's name; the key makes the rest, so two items called
// "Trip.PNG" are kept as "a42.png" and "a43.png".
QString ChatMedia::keptFileName() const { return key() + QLatin1Char('.') + extensionOf(*this); }

// Each refused character, white space included, becomes one "_", so the length stays the same: "my
// clip?.mov" turns into "my_clip_.mov".
QString ChatMedia::safeName() const {
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\s]"));
    QString safe = name;
    return safe.replace(refused, QStringLiteral("_"));
}

std::optional<ChatMedia> ChatMedia::of(const ChatLine& line, bool voice) {
    ChatMedia media;
    media.serverId = line.serverId;
    media.voice = voice;
    media.at = line.at;
    media.fromMe = line.fromMe;
    media.expires = line.extras().expiresAt;
    if (voice) {
        if (!line.audio) return std::nullopt;
        // The fallback type serves the name only; the record's own `mime` below stays as the line
        // gave it, even when empty.
        const QString mime = line.audio->mime.isEmpty() ? QStringLiteral("audio/mp4") : line.audio->mime;
        media.name = voiceName(line.serverId, mime);
        media.mime = line.audio->mime;
        media.kind = QStringLiteral("audio");
        media.bytes = line.audio->bytes;
        media.hidden = line.hidden;
        media.path = line.audio->path;
        media.fileKey = line.audio->fileKey;
        return media;
    }
    if (!line.attachment) return std::nullopt;
    media.name = line.attachment->name;
    media.mime = line.attachment->mime;
    media.kind = line.attachment->kind;
    media.bytes = line.attachment->bytes;
    // A selfie counts as hidden even on a line that is not, and the store then keeps it off the
    // disk.
    media.hidden = line.hidden || line.attachment->isSelfie();
    media.path = line.attachment->path;
    media.fileKey = line.attachment->fileKey;
    return media;
}

Json ChatMedia::toJson() const {
    Json value{{"serverId", serverId}};
    if (voice) value["voice"] = true;
    value["chatKey"] = chatKey.toStdString();
    value["peer"] = peer;
    if (group > 0) value["group"] = group;
    value["name"] = name.toStdString();
    value["mime"] = mime.toStdString();
    value["kind"] = kind.toStdString();
    value["bytes"] = bytes;
    value["at"] = utcText(at).toStdString();
    value["fromMe"] = fromMe;
    // Unset optionals are left out, not written as null, and their absence is what `fromJson`
    // reads as unset.
    if (expires) value["expires"] = utcText(*expires).toStdString();
    if (file) value["file"] = file->toStdString();
    if (poster) value["poster"] = poster->toStdString();
    return value;
}

std::optional<ChatMedia> ChatMedia::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto serverId = json::integer(value, "serverId");
    const Json* file = json::member(value, "file");
    // Without a server id there is no key, and without a file the entry points at nothing kept, so
    // such an entry is refused whole.
    if (!serverId || !file || !file->is_string()) return std::nullopt;
    ChatMedia media;
    media.serverId = *serverId;
    media.voice = json::flag(value, "voice");
    media.chatKey = json::text(value, "chatKey");
    media.peer = json::integerOr(value, "peer");
    media.group = json::integerOr(value, "group");
    media.name = json::text(value, "name");
    media.mime = json::text(value, "mime");
    media.kind = json::text(value, "kind");
    media.bytes = json::integerOr(value, "bytes");
    const Json* at = json::member(value, "at");
    const auto when = at ? timeOf(*at) : std::nullopt;
    // An entry whose time cannot be read is still kept; the date in 2000 puts it behind later
    // items in a newest-first list.
    media.at = when ? *when : Timestamp::fromDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    media.fromMe = json::flag(value, "fromMe");
    const Json* expires = json::member(value, "expires");
    if (expires) media.expires = timeOf(*expires);
    media.file = json::toText(*file);
    const Json* poster = json::member(value, "poster");
    if (poster && poster->is_string()) media.poster = json::toText(*poster);
    return media;
}

}  // namespace velto
