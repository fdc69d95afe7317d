#include "ui/src/app_theme.h"

namespace velto {

namespace {

// A tone (0 dark .. 100 light) of a palette with the seed's hue; the neutral palettes keep
// only a trace of its colour.
QColor tone(double hueShift, double saturation, int t) {
    QColor s(AppTheme::seed);
    double hue = std::fmod(s.hslHueF() + hueShift + 1.0, 1.0);
    return QColor::fromHslF(float(hue), float(saturation), float(t / 100.0));
}
QColor primaryTone(int t) { return tone(0, 0.85, t); }
QColor secondaryTone(int t) { return tone(0, 0.18, t); }
QColor tertiaryTone(int t) { return tone(60.0 / 360.0, 0.35, t); }
QColor neutral(int t) { return tone(0, 0.04, t); }
QColor neutralVariant(int t) { return tone(0, 0.10, t); }

ColorScheme seedScheme(bool dark) {
    ColorScheme s;
    s.dark = dark;
    auto pick = [dark](int light, int darkTone) { return dark ? darkTone : light; };
    s.primary = primaryTone(pick(40, 80));
    s.onPrimary = primaryTone(pick(100, 20));
    s.primaryContainer = primaryTone(pick(90, 30));
    s.onPrimaryContainer = primaryTone(pick(10, 90));
    s.secondary = secondaryTone(pick(40, 80));
    s.onSecondary = secondaryTone(pick(100, 20));
    s.tertiary = tertiaryTone(pick(40, 80));
    s.onTertiary = tertiaryTone(pick(100, 20));
    s.error = dark ? QColor(0xFFF2B8B5) : QColor(0xFFB3261E);
    s.onError = dark ? QColor(0xFF601410) : QColor(Qt::white);
    s.surface = neutral(pick(98, 6));
    s.onSurface = neutral(pick(10, 90));
    s.background = s.surface;
    s.onBackground = s.onSurface;
    s.surfaceContainerLowest = neutral(pick(100, 4));
    s.surfaceContainerLow = neutral(pick(96, 10));
    s.surfaceContainer = neutral(pick(94, 12));
    s.surfaceContainerHigh = neutral(pick(92, 17));
    s.surfaceContainerHighest = neutral(pick(90, 22));
    s.onSurfaceVariant = neutralVariant(pick(30, 80));
    s.outline = neutralVariant(pick(50, 60));
    s.outlineVariant = neutralVariant(pick(80, 30));
    s.inverseSurface = neutral(pick(20, 90));
    s.onInverseSurface = neutral(pick(95, 20));
    s.inversePrimary = primaryTone(pick(80, 40));
    s.shadow = QColor(Qt::black);
    return s;
}

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

Theme themed(const ColorScheme& scheme) {
    Theme t;
    t.scheme = scheme;
    ComponentDefaults& c = t.components;
    QColor low = scheme.surfaceContainerLow.value_or(scheme.surface);
    QColor outlineVariant = scheme.outlineVariant.value_or(scheme.onBackground);
    c.dialogRadius = 24;
    c.sheetBackground = low;
    c.sheetTopRadius = 24;
    c.menuColour = low;
    c.menuRadius = 16;
    c.menuElevation = 6;
    c.tooltipBackground = scheme.inverseSurface.value_or(scheme.onSurface);
    c.tooltipRadius = 16;
    c.tooltipText = t.text.titleMedium.withWeight(700).withColour(scheme.onInverseSurface.value_or(scheme.surface));
    c.tooltipPadding = QMargins(16, 8, 16, 8);
    c.tooltipOffset = 56;
    c.tooltipWaitMs = 300;
    c.buttonHeight = 52;
    c.chipSide = outlineVariant;
    c.checkboxRadius = 6;
    c.switchShowsCheck = true;
    c.listRowInset = 4;
    AppTheme::fieldTheme(scheme, c);
    return t;
}

}  // namespace

Theme AppTheme::light() { return themed(seedScheme(false)); }

Theme AppTheme::dark() { return themed(seedScheme(true)); }

void AppTheme::fieldTheme(const ColorScheme& scheme, ComponentDefaults& c) {
    QColor outlineVariant = scheme.outlineVariant.value_or(scheme.onBackground);
    c.fieldFill = scheme.surfaceContainerLow.value_or(scheme.surface);
    c.fieldPadding = QMargins(16, 12, 16, 12);
    c.fieldRadius = fieldBorder();
    c.fieldLabel = scheme.primary;
    c.fieldHint = withAlpha(scheme.onSurfaceVariant.value_or(scheme.onSurface), 0.7);
    c.fieldDisabled = {withAlpha(outlineVariant, 0.5), 1};
    c.fieldError = {scheme.error, 1};
    c.fieldErrorFocused = {scheme.error, 1.6};
    c.fieldFocused = {scheme.primary, 1.6};
    c.fieldNormal = {outlineVariant, 1};
}

BorderLine AppTheme::fieldLine(const Theme& theme, bool enabled, bool error, bool focused) {
    const ComponentDefaults& c = theme.components;
    if (!enabled) return c.fieldDisabled;
    if (error) return focused ? c.fieldErrorFocused : c.fieldError;
    if (focused) return c.fieldFocused;
    return c.fieldNormal;
}

}  // namespace velto
