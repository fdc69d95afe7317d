/*
 * Reads and writes palettes in their two text forms, JSON for the store and a marked base64 line
 * for posts. Both ways in end in fromJson, which applies the limits on counts and lengths and
 * drops what it can't read; both ways out start from toJson. A post's text goes out through
 * carriedIn and comes back through split, which undoes it apart from white space at the ends.
 */
#include "device_contacts/src/models/contact_palette.h"

#include "ui/src/text/graphemes.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringList>

namespace velto {

namespace {

// A JSON value as text: a string as itself, anything else by its JSON form.
QString textForm(const Json& value) {
    // This lets an unquoted 112233 in the JSON be read as the colour text "112233".
    return value.is_string() ? json::toText(value) : QString::fromUtf8(json::dump(value));
}

// Elements after the third are ignored, so a longer entry still reads.
std::optional<PaletteColour> colourEntry(const Json& entry) {
    if (!entry.is_array() || entry.size() < 3) return std::nullopt;
    const std::optional<QColor> fill = VeltoColourSliders::parseHex(textForm(entry[1]));
    const std::optional<QColor> outline = VeltoColourSliders::parseHex(textForm(entry[2]));
    if (!fill || !outline) return std::nullopt;
    return PaletteColour{textForm(entry[0]), ContactColour{*fill, *outline}};
}

// The palette of a wire line's payload, or none when it is not base64 (URL-safe or standard,
// its padding made up), not UTF-8, not JSON or no palette.
std::optional<ContactPalette> fromPayload(QString payload) {
    // Ten characters leave a rest of 2 and get two "=", eleven get one, twelve none.
    if (const qsizetype rest = payload.size() % 4) payload.append(QString(4 - rest, u'='));
    const QByteArray base64 = payload.toLatin1();
    // The two alphabets differ in two characters, "-" and "_" against "+" and "/". Strict decoding
    // fails on the other alphabet's pair instead of skipping it, and that failure is what leads to
    // the second try.
    auto decoded = QByteArray::fromBase64Encoding(
        base64, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        decoded = QByteArray::fromBase64Encoding(base64, QByteArray::Base64Encoding |
                                                             QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder checks the bytes while it converts them.
    const QString checked = utf8.decode(*decoded);
    if (utf8.hasError()) return std::nullopt;
    const std::optional<Json> parsed = json::parse(*decoded);
    if (!parsed) return std::nullopt;
    // The empty id overrides any id in the payload, so a palette from a post can't take the place
    // of an own one when it is kept.
    return ContactPalette::fromJson(*parsed, QString());
}

}  // namespace

QString ContactPalette::clip(const QString& text, int max) {
    const QString tidy = text.simplified();
    // A text never has more graphemes than UTF-16 units, so a short one needs no counting. Cutting
    // by graphemes keeps an emoji made of several units whole.
    if (tidy.size() <= max || graphemes::count(tidy) <= max) return tidy;
    return graphemes::split(tidy).mid(0, max).join(QString());
}

// One bad entry costs only itself: of 30 entries with 8 unreadable, 22 are kept. The builtIn flag
// is not read, so it stays false whatever the id.
std::optional<ContactPalette> ContactPalette::fromJson(const Json& json, std::optional<QString> id) {
    if (!json.is_object()) return std::nullopt;
    ContactPalette palette;
    // A "c" that is no list has no readable colour, like an empty one.
    if (const Json* entries = json::member(json, "c"); entries && entries->is_array()) {
        for (const Json& entry : *entries) {
            std::optional<PaletteColour> colour = colourEntry(entry);
            if (!colour) continue;
            colour->name = clip(colour->name, maxColourName);
            palette.colours.append(std::move(*colour));
            // Counts readable colours, not entries; whatever follows the 24th is not looked at.
            if (palette.colours.size() == maxColours) break;
        }
    }
    if (palette.colours.isEmpty()) return std::nullopt;
    const Json* name = json::member(json, "n");
    // A number serves as a name by its JSON text; a null, missing or blank one ends up as
    // "Palette".
    palette.name = name && !name->is_null() ? clip(textForm(*name), maxName) : QString();
    if (palette.name.isEmpty()) palette.name = QStringLiteral("Palette");
    palette.id = id ? *id : json::text(json, "id");
    return palette;
}

Json ContactPalette::toJson() const {
    Json entries = Json::array();
    for (const PaletteColour& colour : colours) {
        entries.push_back(Json::array({json::fromText(colour.name), json::fromText(VeltoColourSliders::hex(colour.colour.fill)),
                                       json::fromText(VeltoColourSliders::hex(colour.colour.outline))}));
    }
    Json object = Json::object();
    object["id"] = json::fromText(id);
    object["n"] = json::fromText(name);
    object["c"] = std::move(entries);
    return object;
}

QString ContactPalette::toJsonText() const { return QString::fromUtf8(json::dump(toJson())); }

QString ContactPalette::toWire() const {
    Json object = toJson();
    // Base64 has no line breaks, so the result is one line, which split relies on.
    object.erase("id");
    return wireMark + QString::fromLatin1(json::dump(object).toBase64(QByteArray::Base64UrlEncoding));
}

// Doesn't replace a palette line already in the text; split would find that earlier one first.
QString ContactPalette::carriedIn(const QString& text) const {
    const QString body = text.trimmed();
    return body.isEmpty() ? toWire() : body + u'\n' + toWire();
}

// The line may stand anywhere, not just at the end: with a readable one between "Hi" and "Bye",
// the text comes back as those two lines.
ContactPaletteSplit ContactPalette::split(const QString& text) {
    if (!text.contains(wireMark)) return {text, std::nullopt};
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (!line.startsWith(wireMark)) continue;
        std::optional<ContactPalette> palette = fromPayload(line.mid(wireMark.size()).trimmed());
        // An unreadable line stays in the text as ordinary words, and the search goes on below it.
        if (!palette) continue;
        QStringList rest = lines;
        rest.removeAt(i);
        return {rest.join(u'\n').trimmed(), std::move(palette)};
    }
    return {text, std::nullopt};
}

// Takes the new name as given, without the clipping that fromJson does.
ContactPalette ContactPalette::copyWith(const ContactPaletteChanges& changes) const {
    ContactPalette copy = *this;
    if (changes.id) copy.id = *changes.id;
    if (changes.name) copy.name = *changes.name;
    if (changes.builtIn) copy.builtIn = *changes.builtIn;
    return copy;
}

}  // namespace velto
