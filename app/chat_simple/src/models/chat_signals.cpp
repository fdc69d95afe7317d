/*
 * Tells control lines from text and decodes them by prefix, each decoder returning nothing when
 * the prefix, the shape or an id is wrong. Three forms occur: a bare id after the prefix, an id
 * line followed by free text, and a JSON object; the helpers at the top do the shared checks. The
 * functions keep no state between calls apart from constant tables, so they can be tried in any
 * order on the same body. DeliveryReceipt::due works the other way and picks which received
 * messages are owed a receipt.
 */
#include "chat_simple/src/models/chat_signals.h"

#include <QRegularExpression>

namespace velto {

namespace {

// ASCII only, so an accented letter ends a word here, which QChar's own letter test would not do.
bool isAsciiWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// The rest after `prefix`, trimmed, as a decimal integer above 0.
std::optional<qint64> idAfter(const char* prefix, const QString& text) {
    if (!text.startsWith(QLatin1String(prefix))) return std::nullopt;
    bool ok = false;
    const qint64 id = text.mid(qsizetype(qstrlen(prefix))).trimmed().toLongLong(&ok, 10);
    // A number too large for 64 bits clears ok and is refused like any other text; "BWREAD1 42 "
    // gives 42, while "BWREAD1 0" and "BWREAD1 4x" give none.
    if (!ok || id <= 0) return std::nullopt;
    return id;
}

// The prefix is tested first, so lines of other kinds never reach the JSON parser; arrays and bare
// values are refused too.
std::optional<Json> objectAfter(const char* prefix, const QString& text) {
    if (!text.startsWith(QLatin1String(prefix))) return std::nullopt;
    auto value = json::parse(text.mid(qsizetype(qstrlen(prefix))).toUtf8());
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

std::optional<qint64> positive(const Json& object, std::string_view key) {
    const auto value = json::integer(object, key);
    if (!value || *value <= 0) return std::nullopt;
    return value;
}

std::optional<qint64> positiveDecimal(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok && value > 0 ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

const QStringList& ChatSignals::controlPrefixes() {
    // Each entry ends in a space, which belongs to the prefix: the decoders cut the prefix off by
    // its full length.
    static const QStringList prefixes = {
        "BWCALL1 ",  "BWREAD1 ",    "BWREADTO1 ", "BWREACT1 ",    "BWMISSED1 ", "BWCMD1 ",    "BWDLVR1 ",
        "BWEDIT1 ",  "BWDEL1 ",     "BWXSCR1 ",   "BWFRQ1 ",      "BWGRP1 ",    "BWGRPINV1 ", "BWGRPOUT1 ",
        "BWLOGIN1 ", "BWSPING1 ",   "BWSPONG1 ",  "BWSYS1 ",      "BWPIN1 ",    "BWSEEN1 ",   "BWTHREAD1 ",
        "BWAUDTITLE1 ", "BWSCHED1 ", "BWDELREQ1 ", "BWDELANS1 ", "BWCLEAR1 ",  "BWPIC1 ",
    };
    return prefixes;
}

bool ChatSignals::isControl(const QString& text) {
    if (!text.startsWith(QLatin1String("BW"))) return false;
    for (const QString& prefix : controlPrefixes()) {
        if (text.startsWith(prefix)) return true;
    }
    // "BW", capitals, digits, then the end of the word (ASCII word characters).
    qsizetype i = 2;
    // An unlisted prefix of the same shape counts as control too, so it is not taken for text:
    // "BWNEW2 hi" and a bare "BWNEW2" pass, while "BW12" has no letters, "BWNEW" has no digits and
    // "BWNEW2x" runs on into a word.
    const qsizetype letters = i;
    while (i < text.size() && text[i] >= QLatin1Char('A') && text[i] <= QLatin1Char('Z')) ++i;
    if (i == letters) return false;
    const qsizetype digits = i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) ++i;
    if (i == digits) return false;
    return i == text.size() || !isAsciiWordChar(text[i]);
}

std::optional<ChatSignals::Ids> ChatSignals::decodeIds(const QString& prefix, const QString& text) {
    // The temporary Latin-1 copy lives until the end of this statement, which covers the whole
    // call that reads its pointer.
    const auto object = objectAfter(prefix.toLatin1().constData(), text);
    if (!object) return std::nullopt;
    const auto by = positive(*object, "by");
    const auto id = positive(*object, "id");
    const auto with = json::integer(*object, "with");
    // "with" may be 0 or negative but has to be present.
    if (!by || !id || !with) return std::nullopt;
    return Ids{*by, *id, *with};
}

std::optional<Json> ChatSignals::field(const QString& text) {
    // Both delete prefixes are 10 characters long with their space. The prefix itself is not
    // checked here, so decodeIds has to accept the body first.
    const auto value = json::parse(text.mid(10).toUtf8());
    if (!value) return std::nullopt;
    const Json* deleted = json::member(*value, "deleted");
    return deleted ? std::optional<Json>(*deleted) : std::nullopt;
}

// Reads back through decode only for ids above 0.
QString ReadReceipt::encode(qint64 messageId) { return QStringLiteral("BWREAD1 ") + QString::number(messageId); }
bool ReadReceipt::isReceipt(const QString& text) { return text.startsWith(QLatin1String("BWREAD1 ")); }
std::optional<qint64> ReadReceipt::decode(const QString& text) { return idAfter("BWREAD1 ", text); }
std::optional<qint64> ReadUpTo::decode(const QString& text) { return idAfter("BWREADTO1 ", text); }
std::optional<qint64> ReactionSignal::decode(const QString& text) { return idAfter("BWREACT1 ", text); }
std::optional<qint64> FriendRequestSignal::decode(const QString& text) { return idAfter("BWFRQ1 ", text); }
std::optional<qint64> GroupInviteSignal::decode(const QString& text) { return idAfter("BWGRPINV1 ", text); }
std::optional<qint64> GroupRemovedSignal::decode(const QString& text) { return idAfter("BWGRPOUT1 ", text); }
bool DeliveryReceipt::isReceipt(const QString& text) { return text.startsWith(QLatin1String("BWDLVR1 ")); }
std::optional<qint64> DeliveryReceipt::decode(const QString& text) { return idAfter("BWDLVR1 ", text); }

// Keeps one id per sender, the highest. With me = 7, direct messages 10, 12 and 11 from user 3 and
// message 13 from user 7 give {3: 12}.
std::map<qint64, qint64> DeliveryReceipt::due(const QList<DeliveryRecord>& records, qint64 me) {
    std::map<qint64, qint64> owed;
    for (const DeliveryRecord& record : records) {
        // Control lines are left out, and receipts are control lines themselves, so a receipt is
        // never answered with another receipt.
        if (record.fromUserId <= 0 || record.fromUserId == me || record.backlog || record.groupId >= 1 ||
            ChatSignals::isControl(record.body)) {
            continue;
        }
        // emplace leaves an existing entry alone, so the comparison below raises it when needed
        // and the order of the batch does not matter.
        auto [entry, added] = owed.emplace(record.fromUserId, record.id);
        if (!added && record.id > entry->second) entry->second = record.id;
    }
    return owed;
}

std::optional<EditSignal> EditSignal::decode(const QString& line) {
    // A deletion leaves the text unset, which is how callers tell it from an edit to an empty
    // text.
    if (const auto deleted = idAfter("BWDEL1 ", line)) return EditSignal{*deleted, std::nullopt};
    if (!line.startsWith(QLatin1String("BWEDIT1 "))) return std::nullopt;
    const QString rest = line.mid(8);
    const qsizetype feed = rest.indexOf(QLatin1Char('\n'));
    const auto id = positiveDecimal((feed < 0 ? rest : rest.left(feed)).trimmed());
    if (!id) return std::nullopt;
    // Only the first newline separates the id from the text; later newlines and outer blanks stay
    // in the text. Without a newline the edit has an empty text.
    return EditSignal{*id, feed < 0 ? QString() : rest.mid(feed + 1)};
}

std::optional<TranscriptSignal> TranscriptSignal::decode(const QString& line) {
    if (!line.startsWith(QLatin1String("BWXSCR1 "))) return std::nullopt;
    const QString rest = line.mid(8);
    const qsizetype feed = rest.indexOf(QLatin1Char('\n'));
    // Unlike an edit, a transcript line without a newline is refused, though the text after the
    // newline may be empty.
    if (feed < 0) return std::nullopt;
    const auto id = positiveDecimal(rest.left(feed).trimmed());
    if (!id) return std::nullopt;
    return TranscriptSignal{*id, rest.mid(feed + 1).trimmed()};
}

// The leading U+0001 is not white space, so it survives the trimming in decode.
bool TranscriptSignal::isPiece() const { return transcript.startsWith(QChar(0x0001) + QStringLiteral("BWPIECE1 ")); }

std::optional<PinSignal> PinSignal::decode(const QString& line) {
    const auto object = objectAfter("BWPIN1 ", line);
    if (!object) return std::nullopt;
    const auto id = positive(*object, "id");
    if (!id) return std::nullopt;
    return PinSignal{*id, json::flag(*object, "pinned"), json::integerOr(*object, "by")};
}

std::optional<SeenElsewhere> SeenElsewhere::decode(const QString& line) {
    if (!line.startsWith(QLatin1String("BWSEEN1 "))) return std::nullopt;
    static const QRegularExpression blanks(QStringLiteral(R"(\s+)"));
    // Trimming first keeps an outer blank from adding an empty part, so "BWSEEN1  5  120 " still
    // splits into exactly 5 and 120.
    const QStringList parts = line.mid(8).trimmed().split(blanks);
    if (parts.size() != 2) return std::nullopt;
    const auto partner = positiveDecimal(parts[0]);
    const auto last = positiveDecimal(parts[1]);
    if (!partner || !last) return std::nullopt;
    return SeenElsewhere{*partner, *last};
}

std::optional<ThreadSignal> ThreadSignal::decode(const QString& line) {
    const auto object = objectAfter("BWTHREAD1 ", line);
    if (!object) return std::nullopt;
    const auto id = positive(*object, "id");
    if (!id) return std::nullopt;
    // Without a "thread" object the signal still decodes, with its message id and an empty thread
    // to read from.
    const Json thread = json::object(*object, "thread").value_or(Json::object());
    return ThreadSignal{*id, json::optionalText(thread, "id"), json::text(thread, "name")};
}

std::optional<AudioTitleSignal> AudioTitleSignal::decode(const QString& line) {
    const auto object = objectAfter("BWAUDTITLE1 ", line);
    if (!object) return std::nullopt;
    const auto id = positive(*object, "id");
    if (!id) return std::nullopt;
    return AudioTitleSignal{*id, json::text(*object, "title")};
}

// Takes bare JSON without a control prefix, so the event name in "e" does the work the prefix does
// in decode.
std::optional<AudioTitleSignal> AudioTitleSignal::decodeNotice(const QString& text) {
    const auto object = json::parse(text.toUtf8());
    if (!object || !object->is_object() || json::text(*object, "e") != QLatin1String("audioTitle")) {
        return std::nullopt;
    }
    const auto id = positive(*object, "id");
    if (!id) return std::nullopt;
    return AudioTitleSignal{*id, json::text(*object, "title")};
}

std::optional<ScheduledSignal> ScheduledSignal::decode(const QString& line) {
    const auto object = objectAfter("BWSCHED1 ", line);
    if (!object) return std::nullopt;
    const auto id = positive(*object, "scheduledId");
    if (!id) return std::nullopt;
    QString event;
    if (const Json* value = json::member(*object, "event"); value && !value->is_null()) {
        // A text event is taken as it is, and any other value as its JSON text, so 3 becomes "3";
        // a missing or null event stays empty.
        event = value->is_string() ? json::toText(*value) : QString::fromUtf8(json::dump(*value));
    }
    return ScheduledSignal{*id, event};
}

std::optional<ClearSignal> ClearSignal::decode(const QString& line) {
    const auto object = objectAfter("BWCLEAR1 ", line);
    if (!object) return std::nullopt;
    const auto by = positive(*object, "by");
    const auto upTo = json::integer(*object, "upTo");
    // upTo may be 0 but must be present, while "by" must be above 0.
    if (!by || !upTo || *upTo < 0) return std::nullopt;
    return ClearSignal{*by, *upTo, json::integerOr(*object, "with"), json::integerOr(*object, "group"),
                       json::flag(*object, "delete")};
}

}  // namespace velto
