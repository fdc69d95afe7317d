/*
 * Converts contact colours to HSL and back, and derives from a pair the colours drawn with it: an
 * outline for a fill, an ink for names, a background for avatars. A derivation reads a colour with
 * contactHsl, changes lightness or saturation, and returns through contactRgb, which clamps and
 * rounds. Nothing here keeps state, so calls may come in any order.
 */
#include "device_contacts/src/models/contact_colour.h"

#include <QHashFunctions>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr QRgb blueGreyFill = 0xCFD8DC;
constexpr QRgb blueGreyOutline = 0x455A64;

// One channel from the lowest (p) and highest (q) channel value, with t its place on the hue
// circle in turns. One wrap each way is enough, because contactRgb passes a hue of 0 to 1 moved by
// at most a third.
double channelOf(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

int eightBits(double channel) { return int(std::lround(std::clamp(channel, 0.0, 1.0) * 255)); }

QColor withLightness(const QColor& colour, double lightness) {
    HslColour hsl = contactHsl(colour);
    hsl.lightness = lightness;
    return contactRgb(hsl);
}

}  // namespace

QColor opaqueRgb(QRgb rgb) { return QColor::fromRgb(qRgb(qRed(rgb), qGreen(rgb), qBlue(rgb))); }

HslColour contactHsl(const QColor& colour) {
    const double r = colour.red() / 255.0;
    const double g = colour.green() / 255.0;
    const double b = colour.blue() / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double lightness = (high + low) / 2;
    // A grey leaves here, since its spread of 0 would be a divisor below.
    if (high == low) return {0, 0, lightness};
    const double spread = high - low;
    const double saturation = lightness > 0.5 ? spread / (2 - high - low) : spread / (high + low);
    double hue;
    // With red highest and green under blue the quotient is negative, so a full circle of 6 is
    // added: 255, 0, 128 gives -0.5 + 6 = 5.5, about 330 degrees.
    if (high == r) hue = (g - b) / spread + (g < b ? 6 : 0);
    else if (high == g) hue = (b - r) / spread + 2;
    else hue = (r - g) / spread + 4;
    return {hue * 60, saturation, lightness};
}

QColor contactRgb(const HslColour& colour) {
    double hue = std::fmod(colour.hue, 360.0);
    if (hue < 0) hue += 360;
    const double s = std::clamp(colour.saturation, 0.0, 1.0);
    const double l = std::clamp(colour.lightness, 0.0, 1.0);
    if (s == 0) return QColor::fromRgb(eightBits(l), eightBits(l), eightBits(l));
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    const double h = hue / 360;
    return QColor::fromRgb(eightBits(channelOf(p, q, h + 1.0 / 3)), eightBits(channelOf(p, q, h)),
                           eightBits(channelOf(p, q, h - 1.0 / 3)));
}

ContactColour ContactColour::blueGrey() { return {opaqueRgb(blueGreyFill), opaqueRgb(blueGreyOutline)}; }

QString ContactColour::toText() const {
    return VeltoColourSliders::hex(fill) + u':' + VeltoColourSliders::hex(outline);
}

std::optional<ContactColour> ContactColour::parse(const QString& text) {
    const QStringList parts = text.split(u':');
    if (parts.size() != 2) return std::nullopt;
    const std::optional<QColor> fill = VeltoColourSliders::parseHex(parts[0]);
    const std::optional<QColor> outline = VeltoColourSliders::parseHex(parts[1]);
    if (!fill || !outline) return std::nullopt;
    return ContactColour{*fill, *outline};
}

ContactColour ContactColour::fromHue(double hue) {
    if (hue >= 360) return blueGrey();
    double onCircle = std::fmod(hue, 360.0);
    if (onCircle < 0) onCircle += 360;
    return {contactRgb({onCircle, 0.85, 0.66}), contactRgb({onCircle, 0.75, 0.34})};
}

ContactColour ContactColour::suggest(const QColor& fill) {
    HslColour hsl = contactHsl(fill);
    // Half the fill's lightness within limits: 0.6 gives 0.3, while 0.9 would give 0.45 and is
    // held at 0.36.
    hsl.lightness = std::clamp(hsl.lightness * 0.5, 0.16, 0.36);
    hsl.saturation = std::clamp(hsl.saturation * 1.05, 0.0, 1.0);
    return {opaqueRgb(fill.rgb()), contactRgb(hsl)};
}

QColor ContactColour::ink(Brightness brightness) const {
    // On a dark page a fill below 0.68 is raised to 0.72, as ruby is with its 0.65; hue and
    // saturation stay.
    if (brightness == Brightness::dark) return contactHsl(fill).lightness >= 0.68 ? fill : withLightness(fill, 0.72);
    return contactHsl(outline).lightness > 0.4 ? withLightness(outline, 0.38) : outline;
}

QColor ContactColour::tint(Brightness brightness) const {
    if (brightness == Brightness::light) return fill;
    HslColour hsl = contactHsl(outline);
    hsl.lightness = 0.24;
    hsl.saturation = std::min(hsl.saturation, 0.7);
    return contactRgb(hsl);
}

// Hashes the same rgba values that operator== compares, so equal colours hash alike.
size_t qHash(const ContactColour& colour, size_t seed) noexcept {
    return qHashMulti(seed, colour.fill.rgba(), colour.outline.rgba());
}

}  // namespace velto
