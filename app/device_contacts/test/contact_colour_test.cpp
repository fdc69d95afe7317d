/*
 * Checks the arithmetic of a fill and outline pair: its text form, equality and hash, the hue
 * circle, the suggested outline and the shades for light and dark. Derived shades are compared
 * with Qt's HSL conversion and may differ by one step per channel, since rounding can differ.
 * Pairs that are kept, stored or used as keys must match exactly. The tests share no state.
 */
#include "device_contacts/src/models/contact_colour.h"

#include <QHash>
#include <gtest/gtest.h>

namespace velto {
namespace {

// The literals leave the alpha byte at zero; the result is opaque all the same, so it compares
// equal to a parsed colour.
QColor rgb(QRgb value) { return QColor::fromRgb(qRgb(qRed(value), qGreen(value), qBlue(value))); }

// Qt's own HSL conversion as an independent reference, within one step per channel.
void expectNear(const QColor& actual, double hue, double saturation, double lightness, const char* what) {
    // Qt takes the hue as a part of the circle, so 175 degrees goes in as about 0.486.
    const QColor expected = QColor::fromHslF(float(hue / 360), float(saturation), float(lightness)).toRgb();
    EXPECT_NEAR(actual.red(), expected.red(), 1) << what;
    EXPECT_NEAR(actual.green(), expected.green(), 1) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), 1) << what;
    EXPECT_EQ(actual.alpha(), 255) << what;
}

TEST(ContactColour, TextFormReadsBackAndRefusesAnythingButTwoCodes) {
    const ContactColour ruby{rgb(0xFF4D6D), rgb(0xA4133C)};
    EXPECT_EQ(ruby.toText(), "FF4D6D:A4133C");
    EXPECT_EQ(ContactColour::parse(ruby.toText()), ruby);
    // Reading is more lenient than writing: a hash sign, small letters, a space after the colon
    // and the three-digit form all pass, with #abc doubled to AABBCC.
    EXPECT_EQ(ContactColour::parse("#abc: 112233"), (ContactColour{rgb(0xAABBCC), rgb(0x112233)}));
    for (const char* text : {"FF4D6D", "FF4D6D:A4133C:000000", "FF4D6D:", "GGGGGG:A4133C", ""})
        EXPECT_FALSE(ContactColour::parse(text)) << text;
}

TEST(ContactColour, EqualPairsHashAlike) {
    QHash<ContactColour, int> uses;
    uses[ContactColour::blueGrey()] = 1;
    // Finds the first entry only if the parsed pair is both equal to the built-in one and hashed
    // alike. The count then reaches 2; otherwise there would be two entries of 1.
    uses[*ContactColour::parse("CFD8DC:455A64")] += 1;
    EXPECT_EQ(uses.size(), 1);
    EXPECT_EQ(uses.value(ContactColour::blueGrey()), 2);
    EXPECT_FALSE(ContactColour::blueGrey() == (ContactColour{rgb(0xCFD8DC), rgb(0x455A65)}));
}

TEST(ContactColour, FromHueGoesRoundTheCircleAndGivesBlueGreyFrom360) {
    EXPECT_EQ(ContactColour::fromHue(360), ContactColour::blueGrey());
    EXPECT_EQ(ContactColour::fromHue(400), ContactColour::blueGrey());
    EXPECT_EQ(ContactColour::fromHue(-30), ContactColour::fromHue(330));
    // Negative hues wrap round as often as needed: -390 + 720 = 330. From 360 upwards there is no
    // wrapping, and the answer is blue grey.
    EXPECT_EQ(ContactColour::fromHue(-390), ContactColour::fromHue(330));
    // A fill of saturation 0.85 and lightness 0.66 has channels 0.66 ± 0.289, which are 242 (F2)
    // and 95 (5F). The outline, with 0.75 and 0.34, gives 152 (98) and 22 (16).
    EXPECT_EQ(ContactColour::fromHue(0), (ContactColour{rgb(0xF25F5F), rgb(0x981616)}));
    EXPECT_FALSE(ContactColour::fromHue(359.9) == ContactColour::blueGrey());
    const ContactColour teal = ContactColour::fromHue(175);
    expectNear(teal.fill, 175, 0.85, 0.66, "fill");
    expectNear(teal.outline, 175, 0.75, 0.34, "outline");
}

TEST(ContactColour, SuggestKeepsTheFillAndDeepensTheOutline) {
    const struct {
        QRgb fill;
        double hue, saturation, lightness;  // of the outline
    } cases[] = {
        {0xFF4D6D, 349.213, 1.0, 0.3255},         // l 0.651 halved; s 1 stays 1
        {0xFFF1A8, 50.345, 1.0, 0.36},            // light: clamped down to 0.36
        {0x2A3542, 212.5, 0.2222 * 1.05, 0.16},   // dark: clamped up to 0.16
        {0xCFD8DC, 198.462, 0.1566 * 1.05, 0.36},
    };
    for (const auto& c : cases) {
        const ContactColour suggested = ContactColour::suggest(rgb(c.fill));
        EXPECT_EQ(suggested.fill, rgb(c.fill));
        expectNear(suggested.outline, c.hue, c.saturation, c.lightness, qPrintable(QString::number(c.fill, 16)));
    }
    // A grey has no hue: its outline is a darker grey, not a red.
    const QColor grey = ContactColour::suggest(rgb(0x808080)).outline;
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
}

// Dark ink is the fill raised to a lightness of at least 0.72, and light ink the outline lowered
// to at most 0.38. A pair already within the limit comes back untouched, which is why those checks
// are exact.
TEST(ContactColour, InkAndTintInLightAndDark) {
    const ContactColour blueGrey = ContactColour::blueGrey();       // fill l 0.837, outline l 0.331
    const ContactColour ruby{rgb(0xFF4D6D), rgb(0xA4133C)};         // fill l 0.651, outline l 0.359
    const ContactColour flamingo{rgb(0xFF9EBB), rgb(0xC2185B)};     // fill l 0.810, outline l 0.427
    for (const ContactColour& colour : {blueGrey, ruby, flamingo}) EXPECT_EQ(colour.tint(Brightness::light), colour.fill);

    EXPECT_EQ(blueGrey.ink(Brightness::dark), blueGrey.fill);
    EXPECT_EQ(flamingo.ink(Brightness::dark), flamingo.fill);
    expectNear(ruby.ink(Brightness::dark), 349.213, 1.0, 0.72, "ruby dark ink");

    EXPECT_EQ(blueGrey.ink(Brightness::light), blueGrey.outline);
    EXPECT_EQ(ruby.ink(Brightness::light), ruby.outline);
    expectNear(flamingo.ink(Brightness::light), 336.353, 0.7798, 0.38, "flamingo light ink");

    // The dark tint is built from the outline's hue at lightness 0.24, with the saturation capped
    // at 0.7. Ruby's outline has 0.79 and is cut; blue grey's 0.1834 stays.
    expectNear(ruby.tint(Brightness::dark), 343.034, 0.7, 0.24, "ruby dark tint");
    expectNear(blueGrey.tint(Brightness::dark), 199.355, 0.1834, 0.24, "blue grey dark tint");
}

TEST(ContactColour, HslRoundTripOfEveryGreyAndSomeColoursIsExact) {
    for (int level = 0; level < 256; ++level) {
        const QColor grey = QColor::fromRgb(level, level, level);
        // A grey has no hue of its own; this conversion gives 0, where QColor answers -1.
        EXPECT_EQ(contactHsl(grey).hue, 0);
        EXPECT_EQ(contactRgb(contactHsl(grey)), grey);
    }
    // Exact and without slack, so a colour taken apart and put together again does not drift.
    for (QRgb value : {0xFF4D6D, 0x00803A, 0x0036B8, 0xE3EEF5, 0x7A0F1F})
        EXPECT_EQ(contactRgb(contactHsl(rgb(value))), rgb(value)) << value;
}

}  // namespace
}  // namespace velto
