/*
 * Checks how a palette is read from JSON and written back, how it travels as a single text line
 * inside a post, and what the built-in palettes hold. Reading is lenient: unreadable colours are
 * dropped, names are tidied and cut, and a palette without a readable colour is refused. The wire
 * tests decode the line with their own helper rather than with the code under test, so an error
 * shared by writer and reader would still show.
 */
#include "device_contacts/src/models/contact_palette.h"

#include <QByteArray>
#include <cctype>
#include <gtest/gtest.h>

namespace velto {
namespace {

// The parse result is dereferenced unchecked, so the text must be valid JSON.
Json paletteJson(const char* text) { return *json::parse(QByteArray(text)); }

// Takes plain 0xRRGGBB numbers. qRgb rebuilds each one as an opaque colour, so the missing alpha
// byte does not matter.
ContactColour pair(QRgb fill, QRgb outline) {
    return {QColor::fromRgb(qRgb(qRed(fill), qGreen(fill), qBlue(fill))),
            QColor::fromRgb(qRgb(qRed(outline), qGreen(outline), qBlue(outline)))};
}

// Neighbouring colours differ by one in the last digit: colour 1 is 102031 with outline 405061. A
// swapped or repeated entry therefore fails the comparison.
ContactPalette samplePalette(const QString& name, int colours) {
    ContactPalette palette;
    palette.id = QStringLiteral("c1700000000000000");
    palette.name = name;
    for (int i = 0; i < colours; ++i)
        palette.colours.append({QStringLiteral("Colour %1").arg(i), pair(0x102030 + i, 0x405060 + i)});
    return palette;
}

QStringList namesOf(const ContactPalette& palette) {
    QStringList names;
    for (const PaletteColour& colour : palette.colours) names << colour.name;
    return names;
}

TEST(ContactPalette, JsonRoundTripKeepsIdNameAndColoursWithinTheLimits) {
    for (int colours : {1, 11, 24}) {
        // This name is exactly 40 characters long, and the colour name below exactly 20, the
        // longest that are kept whole.
        ContactPalette palette = samplePalette(QStringLiteral("Forty characters of palette name here ok"), colours);
        palette.colours[0].name = QStringLiteral("Twenty characters ok");
        // The fill 00000A has leading zeros, which would be lost if the code were not written with
        // six digits.
        palette.colours[0].colour = pair(0x00000A, 0xFFFFFF);
        const Json written = palette.toJson();
        const std::optional<ContactPalette> read = ContactPalette::fromJson(written);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->id, palette.id);
        EXPECT_EQ(read->name, palette.name);
        EXPECT_EQ(read->colours, palette.colours);
        EXPECT_FALSE(read->builtIn);
    }
    const Json written = samplePalette("P", 1).toJson();
    // Compared as bytes, so the key order, the short keys and the lack of spaces are all fixed.
    // The built-in flag is not written.
    EXPECT_EQ(json::dump(written), QByteArray(R"({"id":"c1700000000000000","n":"P","c":[["Colour 0","102030","405060"]]})"));
}

TEST(ContactPalette, ReadsAtMostTwentyFourColoursAndCutsNamesByUserPerceivedCharacters) {
    // Three unreadable entries come first: a five-digit fill, a missing outline and a bare number.
    // They must not use up places in the limit, so the 24 kept colours run from c0 to c23.
    Json entries = Json::array({Json::array({"bad", "12345", "FFFFFF"}), Json::array({"two", "FFFFFF"}), 5});
    for (int i = 0; i < 30; ++i) entries.push_back(Json::array({"c" + std::to_string(i), "ABCDEF", "123456"}));
    Json object = {{"id", "x"}, {"n", "Thirty"}, {"c", entries}};
    std::optional<ContactPalette> read = ContactPalette::fromJson(object);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->colours.size(), 24);
    EXPECT_EQ(read->colours.front().name, "c0");
    EXPECT_EQ(read->colours.back().name, "c23");

    const QString thumb = QStringLiteral("👍🏽");  // four code units, one character
    const QString longEmojiName = thumb.repeated(25);
    // Each of these is two code points that show as one character. Of the 45, 40 must remain, with
    // no accent cut from its letter.
    const QString accented = QStringLiteral("e\u0301").repeated(45);
    object = {{"n", accented.toStdString()},
              {"c", Json::array({Json::array({longEmojiName.toStdString(), "ABCDEF", "123456"}),
                                 Json::array({"  Deep \t  sea   blue ", "ABCDEF", "123456"}),
                                 Json::array({"Twenty-five characters!!", "ABCDEF", "123456"})})}};
    read = ContactPalette::fromJson(object);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, QStringLiteral("e\u0301").repeated(40));
    // 25 emoji are cut to 20, which is 80 code units. Runs of blanks and tabs become one space,
    // and the last name is cut after its 20th character.
    EXPECT_EQ(namesOf(*read), QStringList({thumb.repeated(20), "Deep sea blue", "Twenty-five characte"}));
}

TEST(ContactPalette, ReadsFillsAndOutlinesAsTheColourCodesGiveThem) {
    // Three digits are doubled, so "abc" reads as AABBCC. A number is read by its decimal digits:
    // 123456 gives the colour 123456, not its hexadecimal value 1E240. An entry with no expected
    // colour must be dropped.
    const struct {
        Json entry;
        std::optional<ContactColour> colour;
    } cases[] = {
        {Json::array({"three", "abc", "123"}), pair(0xAABBCC, 0x112233)},
        {Json::array({"hash", "#FF4D6D", " #a4133c "}), pair(0xFF4D6D, 0xA4133C)},
        {Json::array({"number", 123456, "000000"}), pair(0x123456, 0x000000)},
        {Json::array({"extra", "FF4D6D", "A4133C", "ignored"}), pair(0xFF4D6D, 0xA4133C)},
        {Json::array({"five", "FF4D6", "A4133C"}), std::nullopt},
        {Json::array({"two", "FF4D6D"}), std::nullopt},
        {Json::array({"letters", "GGGGGG", "A4133C"}), std::nullopt},
        {Json("FF4D6D"), std::nullopt},
    };
    for (const auto& c : cases) {
        // The second entry is readable in every case. Without it, a dropped first entry would
        // leave no colours and the whole palette would be refused.
        const Json object = {{"n", "P"}, {"c", Json::array({c.entry, Json::array({"end", "000000", "000000"})})}};
        const std::optional<ContactPalette> read = ContactPalette::fromJson(object);
        ASSERT_TRUE(read) << c.entry.dump();
        if (c.colour) {
            ASSERT_EQ(read->colours.size(), 2) << c.entry.dump();
            EXPECT_EQ(read->colours[0].colour, *c.colour) << c.entry.dump();
        } else {
            EXPECT_EQ(namesOf(*read), QStringList({"end"})) << c.entry.dump();
        }
    }
}

TEST(ContactPalette, NamesAndMissingPartsReadAsThePartsSay) {
    // A missing, null or blank name falls back to "Palette", while the number 12 becomes the text
    // "12". Without a single readable colour there is no palette, whatever the name says.
    const struct {
        const char* json;
        std::optional<QString> name;  // none: no palette
    } cases[] = {
        {R"({"c": [["a", "FFFFFF", "000000"]]})", "Palette"},
        {R"({"n": "   ", "c": [["a", "FFFFFF", "000000"]]})", "Palette"},
        {R"({"n": null, "c": [["a", "FFFFFF", "000000"]]})", "Palette"},
        {R"({"n": 12, "c": [["a", "FFFFFF", "000000"]]})", "12"},
        {R"({"n": "  Sea   side ", "c": [["a", "FFFFFF", "000000"]]})", "Sea side"},
        {R"({"n": "Empty", "c": []})", std::nullopt},
        {R"({"n": "Unreadable", "c": [["a", "FFFFF", "000000"]]})", std::nullopt},
        {R"({"n": "No colours"})", std::nullopt},
        {R"({"n": "Not a list", "c": {"a": 1}})", std::nullopt},
        {R"(["n", "c"])", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<ContactPalette> read = ContactPalette::fromJson(paletteJson(c.json));
        // Has to be an assert: the check below dereferences the expected name once a palette was
        // read.
        ASSERT_EQ(read.has_value(), c.name.has_value()) << c.json;
        if (read) {
            EXPECT_EQ(read->name, *c.name) << c.json;
        }
    }
    const Json withId = paletteJson(R"({"id": "inside", "c": [["a", "FFFFFF", "000000"]]})");
    EXPECT_EQ(ContactPalette::fromJson(withId)->id, "inside");
    EXPECT_EQ(ContactPalette::fromJson(withId, QStringLiteral("key"))->id, "key");
    // Passing an id replaces the one in the JSON even when it is a null string. Leaving the
    // argument out is what keeps the inner id.
    EXPECT_EQ(ContactPalette::fromJson(withId, QString())->id, "");
}

// Decodes a wire line the way the line is described: the mark, then URL-safe base64 of the
// compact JSON's UTF-8.
std::optional<QByteArray> wirePayload(const QString& line) {
    if (!line.startsWith(QLatin1String("BWPAL1 ")) || line.contains(u'\n')) return std::nullopt;
    // The mark with its space is seven characters long.
    const QByteArray base64 = line.mid(7).toLatin1();
    if (base64.size() % 4 != 0) return std::nullopt;
    // Qt's decoder skips characters outside the alphabet by default, so a bad line could still
    // decode. Checking each one first makes the helper strict, as does the test that the length is
    // a multiple of four.
    for (char c : base64)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '=')) return std::nullopt;
    return QByteArray::fromBase64(base64, QByteArray::Base64UrlEncoding);
}

TEST(ContactPalette, WireLineIsTheCompactJsonWithoutIdInUrlSafeBase64) {
    // The name mixes accents, an emoji and question marks, so the payload shows that the text is
    // written as UTF-8 and not as escapes.
    ContactPalette palette = samplePalette(QStringLiteral("Océan ~ 🌊??"), 2);
    palette.colours[1].name = QStringLiteral("Vert d’eau");
    const std::optional<QByteArray> payload = wirePayload(palette.toWire());
    ASSERT_TRUE(payload);
    EXPECT_EQ(QString::fromUtf8(*payload),
              QStringLiteral(R"({"n":"Océan ~ 🌊??","c":[["Colour 0","102030","405060"],["Vert d’eau","102031","405061"]]})"));
}

TEST(ContactPalette, CarriedInPutsTheLineAfterTheTrimmedText) {
    const ContactPalette palette = samplePalette("Sea", 3);
    // A text of nothing but blanks counts as empty, so no line break is put before the palette
    // line.
    EXPECT_EQ(palette.carriedIn(QStringLiteral("  \n ")), palette.toWire());
    EXPECT_EQ(palette.carriedIn(QStringLiteral("Look at these   ")), "Look at these\n" + palette.toWire());
}

// The default alphabet is the one toWire() uses. The other is there to build lines that the reader
// must also accept.
QString wireOf(const QByteArray& payload, QByteArray::Base64Options alphabet = QByteArray::Base64UrlEncoding) {
    return QStringLiteral("BWPAL1 ") + QString::fromLatin1(payload.toBase64(alphabet));
}

TEST(ContactPalette, SplitFindsTheFirstReadableLineAndLeavesTheRest) {
    // A name whose payload has padding, and a "?" run whose standard base64 holds "/".
    ContactPalette palette = samplePalette(QStringLiteral("Sea???"), 3);
    while (!palette.toWire().endsWith(u'=')) palette.name += u'!';
    const QString wire = palette.toWire();
    Json withoutId = palette.toJson();
    // The wire line carries no id, so it is removed to make the payload match what toWire()
    // encodes.
    withoutId.erase("id");
    const QString standard = wireOf(json::dump(withoutId), QByteArray::Base64Encoding);
    // Makes sure that the two alphabets really give different lines here; otherwise the case for
    // the standard one would prove nothing.
    ASSERT_NE(standard, wire);
    QString unpadded = wire;
    while (unpadded.endsWith(u'=')) unpadded.chop(1);
    const ContactPalette other = samplePalette("Other", 1);

    // These four lines fail at successive stages: the alphabet, the UTF-8, the JSON and last the
    // palette, which has no colours. Each must stay in the text and not stop the search.
    const QString notBase64 = QStringLiteral("BWPAL1 !!not*base64");
    const QString notUtf8 = wireOf(QByteArray("\xff\xfe{}"));
    const QString notJson = wireOf(QByteArray("hello"));
    const QString notPalette = wireOf(QByteArray(R"({"n":"x","c":[]})"));
    // A line that is taken leaves the text together with its line break, as in "First" and
    // "Second", and a second palette line stays as text. When none is readable, the text comes
    // back untouched, with its outer blanks.
    const struct {
        QString text;
        QString body;
        std::optional<QString> name;
    } cases[] = {
        {"  No line here  ", "  No line here  ", std::nullopt},
        {"Hello\n" + wire, "Hello", palette.name},
        {wire, "", palette.name},
        {"Hi\n" + notBase64 + "\n" + notUtf8 + "\n" + notJson + "\n" + notPalette + "\n" + wire,
         "Hi\n" + notBase64 + "\n" + notUtf8 + "\n" + notJson + "\n" + notPalette, palette.name},
        {"Hello\n" + unpadded, "Hello", palette.name},
        {"Hello\n" + standard, "Hello", palette.name},
        {"Hello\n   " + wire + "  ", "Hello", palette.name},
        {"First\n" + wire + "\nSecond\n" + other.toWire() + "\n", "First\nSecond\n" + other.toWire(), palette.name},
        {" Only a bad line \n" + notJson, " Only a bad line \n" + notJson, std::nullopt},
        {"Mentions BWPAL1 in the middle", "Mentions BWPAL1 in the middle", std::nullopt},
    };
    for (const auto& c : cases) {
        const ContactPaletteSplit split = ContactPalette::split(c.text);
        EXPECT_EQ(split.text, c.body) << c.text.toStdString();
        ASSERT_EQ(split.palette.has_value(), c.name.has_value()) << c.text.toStdString();
        if (split.palette) {
            EXPECT_EQ(split.palette->name, *c.name);
            // The id is not sent, so a palette read from a post arrives without one.
            EXPECT_EQ(split.palette->id, "");
            EXPECT_EQ(split.palette->colours, palette.colours);
        }
    }
}

TEST(ContactPalette, BuiltInsAreTheFourPalettesWithBlueGreyFirst) {
    const QList<ContactPalette>& palettes = ContactPalette::builtIns();
    ASSERT_EQ(palettes.size(), 4);
    // The last colour's name is checked along with the count, so an entry lost or moved at the end
    // of a list is noticed.
    const struct {
        const char* id;
        const char* name;
        qsizetype colours;
        const char* last;
    } expected[] = {{"bright", "Bright", 20, "Flamingo"}, {"pastel", "Pastel", 11, "Rose"},
                    {"bold_dark", "Bold Dark", 11, "Slate"}, {"ocean", "Ocean", 11, "Shell"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(palettes[i].id, expected[i].id);
        EXPECT_EQ(palettes[i].name, expected[i].name);
        EXPECT_TRUE(palettes[i].builtIn);
        ASSERT_EQ(palettes[i].colours.size(), expected[i].colours);
        EXPECT_EQ(palettes[i].colours.front(), (PaletteColour{"Blue grey", ContactColour::blueGrey()}));
        EXPECT_EQ(palettes[i].colours.back().name, expected[i].last);
    }
    EXPECT_EQ(ContactPalette::bright().colours[1], (PaletteColour{"Ruby", pair(0xFF4D6D, 0xA4133C)}));
    // Ocean has 11 colours, so index 10 is its last.
    EXPECT_EQ(ContactPalette::ocean().colours[10], (PaletteColour{"Shell", pair(0xFFC9B8, 0xA85A45)}));
}

TEST(ContactPalette, CopyWithReplacesOnlyWhatItIsGiven) {
    // Fields that are not named in the initialiser stay unset and are taken from the source, here
    // the name and the colours.
    const ContactPalette copy = ContactPalette::bright().copyWith({.id = QStringLiteral("c5"), .builtIn = false});
    EXPECT_EQ(copy.id, "c5");
    EXPECT_EQ(copy.name, "Bright");
    EXPECT_FALSE(copy.builtIn);
    EXPECT_EQ(copy.colours, ContactPalette::bright().colours);
}

}  // namespace
}  // namespace velto
