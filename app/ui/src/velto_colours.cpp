/*
 * Computes the kit's colours and text styles from a theme or from fixed tables. A tint is made by
 * giving a colour a low alpha and blending it over the theme's surface, so over an opaque surface
 * the result is opaque and no longer depends on what is painted behind it. Where a scheme may lack
 * a colour, a fallback is named beside it.
 */
#include "ui/src/velto_colours.h"
#include <cmath>

namespace velto {

namespace {
// Turns an sRGB channel in 0..1 into linear light, which the weighted sum in luminance() requires.
double channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
// Replaces the colour's own alpha rather than multiplying it, and clamps to 0..1, so an oversized
// strength ends at opaque.
QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(qBound(0.0, a, 1.0)));
    return c;
}
}  // namespace

QColor blendOver(const QColor& top, const QColor& bottom) {
    double a = top.alphaF(), b = bottom.alphaF();
    // White at alpha 0.5 over black at 0.5 gives out = 0.75 and channels of 0.5 / 0.75, about
    // 0.67.
    double out = a + b * (1 - a);
    // Two fully transparent colours would otherwise divide by zero in mix.
    if (out <= 0) return QColor(0, 0, 0, 0);
    auto mix = [&](double t, double u) { return (t * a + u * b * (1 - a)) / out; };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())), float(out));
}

QColor veltoShadow(const Theme& theme, double opacity) {
    return withAlpha(theme.scheme.shadow.value_or(QColor(Qt::black)), opacity);
}

QColor veltoHighlight(double opacity) { return withAlpha(QColor(Qt::white), opacity); }

std::optional<QColor> VeltoBrand::of(const QString& channelKey) {
    if (channelKey == "trusted") return QColor(0xFFD81B60);
    return std::nullopt;
}

QLinearGradient VeltoColors::soft(double opacity, const QRectF& box) {
    QLinearGradient g(box.topLeft(), box.bottomRight());
    const double stops[3] = {0, 0.55, 1};
    for (int i = 0; i < 3; ++i) g.setColorAt(stops[i], withAlpha(QColor(gradient[i]), opacity));
    return g;
}

QColor veltoTint(const Theme& theme, const QColor& colour, double strength) {
    bool dark = theme.isDark();
    QColor c = colour;
    // A near-black colour would hardly show on a dark surface, so grey takes its place:
    // 0xFF0D1B5E, with a luminance of about 0.017, is replaced.
    if (dark && luminance(c) < 0.02) c = QColor(0xFF9E9E9E);
    // A strength of 0.8 gives an alpha of 0.128 in light themes and 0.24 in dark ones.
    return blendOver(withAlpha(c, (dark ? 0.30 : 0.16) * strength), theme.scheme.surface);
}

QColor veltoTint(const QWidget* context, const QColor& colour, double strength) {
    return veltoTint(Theme::of(context), colour, strength);
}

QColor VeltoTint::fillOn(const Theme& theme, const QColor& colour) {
    return blendOver(withAlpha(colour, theme.isDark() ? 0.28 : 0.16), theme.scheme.surface);
}

QColor VeltoTint::inkOn(const Theme& theme, const QColor& colour) {
    if (theme.isDark()) return colour;
    const QColor& to = theme.scheme.onSurface;
    // Moves a channel 15% of the way to the onSurface colour: 0.80 towards 0.10 becomes 0.695.
    auto lerp = [](double a, double b) { return a + (b - a) * 0.15; };
    return QColor::fromRgbF(float(lerp(colour.redF(), to.redF())), float(lerp(colour.greenF(), to.greenF())),
                            float(lerp(colour.blueF(), to.blueF())), float(lerp(colour.alphaF(), to.alphaF())));
}

QColor VeltoFriendPalette::of(std::optional<int> index, bool dark) {
    // Both tables share one index, so a colour's light and dark forms must stay in the same slot.
    static const QRgb light[17] = {0xFFD32F2F, 0xFFF57C00, 0xFF53BE2D, 0xFF7A7A0A, 0xFF5E9C1F, 0xFF1B5E20,
                                   0xFF00897B, 0xFF0288D1, 0xFF1A3FB0, 0xFF5E35B1, 0xFFA23BBF, 0xFF0D1B5E,
                                   0xFF7B1F2B, 0xFF6D4C41, 0xFFE8673F, 0xFF7986CB, 0xFFB8860B};
    static const QRgb night[17] = {0xFFFF6B6B, 0xFFFFA552, 0xFF8FDE73, 0xFFD4D46A, 0xFFA9DE6A, 0xFF66BB6A,
                                   0xFF4DD0C0, 0xFF64C8FF, 0xFF7C9BFF, 0xFFB29CFF, 0xFFE39CF0, 0xFF5470E0,
                                   0xFFE0707E, 0xFFC8A08A, 0xFFFFAB91, 0xFFC5CAE9, 0xFFFFCF5C};
    // The empty check comes first because reading an empty optional is undefined. An index of 17
    // or more, like a negative one, gets the grey instead of running past the table.
    if (!index || *index < 0 || *index > 16) return QColor(dark ? 0xFF9E9E9E : 0xFF757575);
    return QColor(dark ? night[*index] : light[*index]);
}

QColor VeltoFriendPalette::inContext(const QWidget* context, std::optional<int> index) {
    return of(index, Theme::of(context).isDark());
}

QColor VeltoChatLook::theirsPlain(const Theme& theme) {
    const ColorScheme& s = theme.scheme;
    return (theme.isDark() ? s.surfaceContainerHigh : s.surfaceContainerLowest).value_or(s.surface);
}

TextStyle veltoNameStyle(const TextStyle& style, std::optional<QColor> colour) {
    TextStyle s = style.withWeight(700);
    // Without a colour, the one already in the style is kept.
    if (colour) s.colour = colour;
    return s;
}

TextStyle VeltoText::title(const QWidget* context) { return Theme::of(context).text.titleMedium.withWeight(700); }

TextStyle VeltoText::body(const QWidget* context) { return Theme::of(context).text.bodyMedium; }

TextStyle VeltoText::label(const QWidget* context) { return Theme::of(context).text.labelLarge.withWeight(600); }

TextStyle VeltoText::captionOf(const QWidget* context) {
    const Theme& t = Theme::of(context);
    return t.text.bodySmall.withColour(t.scheme.onSurfaceVariant.value_or(t.scheme.onSurface));
}

}  // namespace velto
