/*
 * Makes the short quote that a reply carries, either from a line at hand or from the service's
 * quote, and turns it into one line of text. A quote of locked media arrives as JSON that may end
 * anywhere, so fromQuote picks its fields out one by one and falls back to general words for those
 * it can't read. The kind chosen when the quote is made decides which symbol and label preview
 * puts before the text.
 */
#include "chat_simple/src/models/chat_reply.h"

#include "chat_simple/src/models/chat_attachment.h"
#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/models/locked_media.h"

namespace velto {

using namespace chatjson;

namespace {

constexpr qsizetype quoteLength = 200;

// Reads one text field of a JSON text that may have been cut short, without parsing it whole.
// A caption ("t") cut inside its value gives what was read so far; other cut fields are missing.
std::optional<QString> fieldOfCutJson(const QString& text, const QString& field) {
    // The quotes and colon are part of the search, so the name is found as a key. The same
    // characters inside a caption would have their quotes escaped and not match. No space is
    // allowed after the colon.
    const QString opening = QLatin1Char('"') + field + QStringLiteral("\":\"");
    const qsizetype start = text.indexOf(opening);
    if (start < 0) return std::nullopt;
    QString buffer;
    for (qsizetype i = start + opening.size(); i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash and the character after it are copied as a pair, so that an escaped quote
        // does not end the value.
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= text.size()) return std::nullopt;
            buffer += c;
            buffer += text[++i];
            continue;
        }
        if (c == QLatin1Char('"')) {
            const auto decoded = json::parse((QLatin1Char('"') + buffer + QLatin1Char('"')).toUtf8());
            if (decoded && decoded->is_string()) return json::toText(*decoded);
            return buffer;
        }
        buffer += c;
    }
    if (field == QLatin1String("t")) return buffer;
    return std::nullopt;
}

}  // namespace

Json ChatReply::toJson() const {
    Json out = Json::object();
    out["fromMe"] = fromMe;
    putText(out, "text", text);
    if (serverId > 0) out["serverId"] = serverId;
    putTextIf(out, "lineId", lineId);
    // The kind "text" is left out because fromJson assumes it when the field is missing.
    if (kind != QLatin1String("text")) putText(out, "kind", kind);
    putTextIf(out, "name", name);
    return out;
}

std::optional<ChatReply> ChatReply::fromJson(const Json& value) {
    const auto text = json::optionalText(value, "text");
    if (!text) return std::nullopt;
    return ChatReply{.fromMe = json::flag(value, "fromMe"),
                     .text = *text,
                     .serverId = json::integerOr(value, "serverId"),
                     .lineId = json::text(value, "lineId"),
                     .kind = json::text(value, "kind", QStringLiteral("text")),
                     .name = json::text(value, "name")};
}

// Audio wins over an attachment and an attachment over a location, so a line with several parts is
// quoted as the first of them. The text is cut to 200 UTF-16 units, in which an emoji such as 😀
// counts as two.
ChatReply ChatReply::of(const ChatLine& line) {
    QString kind = QStringLiteral("text");
    if (line.audio) kind = QStringLiteral("voice");
    else if (line.attachment) kind = line.attachment->kind;
    else if (line.location) kind = QStringLiteral("location");
    return ChatReply{.fromMe = line.fromMe,
                     .text = line.text.left(quoteLength),
                     .serverId = line.serverId,
                     .lineId = line.id,
                     .kind = kind,
                     .name = line.attachment ? line.attachment->name : QString()};
}

ChatReply ChatReply::fromQuote(const MessageQuote& quote, bool fromMe, const QString& lineId) {
    ChatReply reply{.fromMe = fromMe, .text = quote.body, .serverId = quote.id, .lineId = lineId,
                    .kind = quote.kind, .name = quote.name};
    // For a locked body the fields set above are replaced, since quote.body is then not text to
    // show. After the prefix, {"t":"Beach","kind":"image","name":"IMG_ gives the text "Beach" and
    // the kind "image"; the name was cut, so it becomes "File", or "Recording" if the quote's own
    // name says so.
    if (quote.body.startsWith(LockedMedia::prefix)) {
        const QString rest = quote.body.mid(LockedMedia::prefix.size());
        reply.text = fieldOfCutJson(rest, QStringLiteral("t")).value_or(QString());
        reply.kind = fieldOfCutJson(rest, QStringLiteral("kind")).value_or(QStringLiteral("file"));
        const bool recording = quote.name.startsWith(QLatin1String("locked-recording"));
        reply.name = fieldOfCutJson(rest, QStringLiteral("name"))
                         .value_or(recording ? QStringLiteral("Recording") : QStringLiteral("File"));
    }
    return reply;
}

QString ChatReply::preview() const {
    QString prefix;
    if (kind == QLatin1String("voice")) {
        prefix = QStringLiteral(u"🎤 Voice note");
    } else if (kind == QLatin1String("image")) {
        prefix = QStringLiteral(u"📷 ") + ChatAttachment::labelOf(name, kind);
    } else if (kind == QLatin1String("video")) {
        prefix = QStringLiteral(u"🎬 ") + ChatAttachment::labelOf(name, kind);
    } else if (kind == QLatin1String("audio")) {
        // A generated name tells the reader nothing, so labelOf supplies the words instead; a real
        // file name is shown as it is.
        const bool plain = !name.isEmpty() && !ChatAttachment::generatedName(name);
        prefix = QStringLiteral(u"📎 ") + (plain ? name : ChatAttachment::labelOf(name, kind));
    } else if (kind == QLatin1String("file")) {
        prefix = QStringLiteral(u"📎 ") + (name.isEmpty() ? QStringLiteral("File") : name);
    } else if (kind == QLatin1String("location")) {
        prefix = QStringLiteral(u"📍 Location");
    }
    // The kind "text" and kinds not listed above have no prefix and show the text alone, which may
    // be empty. A file "plan.pdf" with the text "page 2" reads "📎 plan.pdf · page 2", and without
    // text the separator is dropped too.
    if (prefix.isEmpty()) return text;
    return text.isEmpty() ? prefix : prefix + QStringLiteral(u" · ") + text;
}

}  // namespace velto
