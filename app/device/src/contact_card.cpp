/*
 * Carries a contact card to and from JSON and writes it out as vCard text. Both outputs trim the
 * fields and leave out blank ones, except that a vCard always gets a name, with a stand-by for a
 * blank one. For the vCard, each value is escaped first and the finished line is then folded.
 * Stamping works on a copy and marks its name with the day it was saved.
 */
#include "device/src/contact_card.h"

#include "device/src/raw_contact.h"
#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"

namespace velto {

namespace {

// A missing key and an explicit null both give an empty text; any other value that is not a text
// throws, so a malformed card is never half read.
QString cardText(const Json& map, std::string_view key) {
    const Json* value = json::member(map, key);
    if (!value || value->is_null()) return {};
    if (!value->is_string()) throw ContactTypeError("a contact card's \"" + std::string(key) + "\" is not a text");
    return json::toText(*value);
}

// A text value as vCard 3.0 writes it: backslash, comma and semicolon escaped, every kind of
// line break as "\n".
QString escaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\') out += QStringLiteral("\\\\");
        else if (c == u',') out += QStringLiteral("\\,");
        else if (c == u';') out += QStringLiteral("\\;");
        else if (c == u'\r') {
            out += QStringLiteral("\\n");
            // A CR LF pair is one break, so its LF is skipped here; otherwise it would be written
            // as a second "\n".
            if (i + 1 < value.size() && value[i + 1] == u'\n') ++i;
        } else if (c == u'\n') out += QStringLiteral("\\n");
        else out += c;
    }
    return out;
}

// One content line, folded so no physical line passes 75 octets of UTF-8: each continuation
// starts with a blank, which readers drop. A surrogate pair is never split.
QString folded(const QString& line) {
    constexpr int limit = 75;
    QString out;
    int octets = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const bool pair = line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate();
        // A surrogate without its partner counts as 3 octets, the size of the replacement
        // character that UTF-8 encoding puts in its place.
        const int size = pair ? 4 : line[i].unicode() < 0x80 ? 1 : line[i].unicode() < 0x800 ? 2 : 3;
        if (octets + size > limit) {
            out += QStringLiteral("\r\n ");
            // The blank that opens a continuation counts too, leaving 74 octets for text: 80 ASCII
            // characters fold into 75, then a blank and 5.
            octets = 1;
        }
        out += line[i];
        if (pair) out += line[++i];
        octets += size;
    }
    return out + QStringLiteral("\r\n");
}

}  // namespace

// The name does not count: a card with a name but no way to reach the person is empty.
bool ContactCard::isEmpty() const {
    return phone.trimmed().isEmpty() && email.trimmed().isEmpty() && facebook.trimmed().isEmpty();
}

Json ContactCard::toJson() const {
    Json object = Json::object();
    const std::pair<const char*, const QString*> fields[] = {
        {"name", &name}, {"phone", &phone}, {"email", &email}, {"facebook", &facebook}};
    // A blank field leaves no key, and fromJson reads it back as an empty text.
    for (const auto& [key, value] : fields)
        if (const QString trimmed = value->trimmed(); !trimmed.isEmpty()) object[key] = json::fromText(trimmed);
    return object;
}

ContactCard ContactCard::fromJson(const Json& map) {
    return ContactCard{cardText(map, "name"), cardText(map, "phone"), cardText(map, "email"),
                       cardText(map, "facebook")};
}

ContactCard ContactCard::copyWith(const QString& otherName) const {
    ContactCard card = *this;
    card.name = otherName;
    return card;
}

ContactCard ContactCard::stamped() const { return stamped(Clock::nowLocal().date()); }

// The suffix goes onto whatever name is there, so stamping a stamped card adds a second one.
ContactCard ContactCard::stamped(QDate today) const {
    const QString trimmed = name.trimmed();
    return copyWith((trimmed.isEmpty() ? unnamed : trimmed) + QStringLiteral(" (") + productLabel +
                    QStringLiteral(" saved ") + today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(')'));
}

QString ContactCard::toVCard() const {
    const QString trimmedName = name.trimmed();
    QString text = folded(QStringLiteral("BEGIN:VCARD")) + folded(QStringLiteral("VERSION:3.0"));
    text += folded(QStringLiteral("FN:") + escaped(trimmedName.isEmpty() ? unnamed : trimmedName));
    const std::pair<QString, const QString*> optional[] = {
        {QStringLiteral("TEL;TYPE=CELL:"), &phone}, {QStringLiteral("EMAIL:"), &email}, {QStringLiteral("URL:"), &facebook}};
    // Escaping has to come before folding: done afterwards, it would turn the fold's own line
    // breaks into text.
    for (const auto& [head, value] : optional)
        if (const QString trimmed = value->trimmed(); !trimmed.isEmpty()) text += folded(head + escaped(trimmed));
    return text + folded(QStringLiteral("END:VCARD"));
}

}  // namespace velto
