/*
 * Turns a set of seed colours into a complete Theme: schemeOf copies the roles into a ColorScheme,
 * and themed derives the look of each component from that scheme. light and dark differ only in
 * the role set and the flag they pass in, so sizes and radii are the same in both. Roles that a
 * scheme may lack are read with a fallback to one it has. The field look is set by a public method
 * of its own, and fieldLine later picks among the border lines stored there.
 */
#include "ui/src/app_theme.h"
#include "ui/src/seed_scheme.h"

namespace velto {

namespace {

// The roles are copied one by one, so a new role needs a line here or it keeps the ColorScheme
// default. fromRgba keeps the alpha of the value, which the plain QColor constructor for a QRgb
// would ignore. The dark flag is taken on trust and not worked out from the colours.
ColorScheme schemeOf(const SeedSchemeRoles& r, bool dark) {
    ColorScheme s;
    s.dark = dark;
    s.primary = QColor::fromRgba(r.primary);
    s.onPrimary = QColor::fromRgba(r.onPrimary);
    s.primaryContainer = QColor::fromRgba(r.primaryContainer);
    s.onPrimaryContainer = QColor::fromRgba(r.onPrimaryContainer);
    s.inversePrimary = QColor::fromRgba(r.inversePrimary);
    s.secondary = QColor::fromRgba(r.secondary);
    s.onSecondary = QColor::fromRgba(r.onSecondary);
    s.secondaryContainer = QColor::fromRgba(r.secondaryContainer);
    s.onSecondaryContainer = QColor::fromRgba(r.onSecondaryContainer);
    s.tertiary = QColor::fromRgba(r.tertiary);
    s.onTertiary = QColor::fromRgba(r.onTertiary);
    s.tertiaryContainer = QColor::fromRgba(r.tertiaryContainer);
    s.onTertiaryContainer = QColor::fromRgba(r.onTertiaryContainer);
    s.error = QColor::fromRgba(r.error);
    s.onError = QColor::fromRgba(r.onError);
    s.errorContainer = QColor::fromRgba(r.errorContainer);
    s.onErrorContainer = QColor::fromRgba(r.onErrorContainer);
    s.background = QColor::fromRgba(r.background);
    s.onBackground = QColor::fromRgba(r.onBackground);
    s.surface = QColor::fromRgba(r.surface);
    s.onSurface = QColor::fromRgba(r.onSurface);
    s.surfaceDim = QColor::fromRgba(r.surfaceDim);
    s.surfaceBright = QColor::fromRgba(r.surfaceBright);
    s.surfaceContainerLowest = QColor::fromRgba(r.surfaceContainerLowest);
    s.surfaceContainerLow = QColor::fromRgba(r.surfaceContainerLow);
    s.surfaceContainer = QColor::fromRgba(r.surfaceContainer);
    s.surfaceContainerHigh = QColor::fromRgba(r.surfaceContainerHigh);
    s.surfaceContainerHighest = QColor::fromRgba(r.surfaceContainerHighest);
    s.onSurfaceVariant = QColor::fromRgba(r.onSurfaceVariant);
    s.outline = QColor::fromRgba(r.outline);
    s.outlineVariant = QColor::fromRgba(r.outlineVariant);
    s.inverseSurface = QColor::fromRgba(r.inverseSurface);
    s.onInverseSurface = QColor::fromRgba(r.onInverseSurface);
    s.shadow = QColor::fromRgba(r.shadow);
    s.scrim = QColor::fromRgba(r.scrim);
    s.surfaceTint = QColor::fromRgba(r.surfaceTint);
    return s;
}

// Works on a copy, so the scheme's colour stays as it was. The alpha replaces the one the colour
// had rather than scaling it, and must lie between 0 and 1: 0.45 is about 115 of 255.
QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// Reads t.text, so the theme's text styles must be in place. The outline colour comes in already
// resolved, and only the outlined button gets a side.
void buttonDefaults(const Theme& t, QColor outlineVariant, ComponentDefaults& c) {
    const TextStyle label = t.text.titleMedium.withWeight(600);
    c.filledButton = {.fullWidth = true, .height = 52, .stadium = true, .label = label, .side = std::nullopt};
    c.outlinedButton = {.fullWidth = true, .height = 52, .stadium = true, .label = label, .side = outlineVariant};
    c.textButtonStadium = true;
    c.segmentedButtonStadium = true;
    c.raisedButtonElevation = 0;
    c.buttonHeight = 52;
}

// The tooltip inverts the page: without the inverse roles it puts the surface colour on onSurface,
// the page's own pair swapped, so the text still stands out.
void tooltipDefaults(const Theme& t, const ColorScheme& scheme, ComponentDefaults& c) {
    c.tooltipBackground = scheme.inverseSurface.value_or(scheme.onSurface);
    c.tooltipRadius = 16;
    c.tooltipText = t.text.titleMedium.withWeight(700).withColour(scheme.onInverseSurface.value_or(scheme.surface));
    c.tooltipPadding = QMargins(16, 8, 16, 8);
    c.tooltipMargin = QMargins(16, 0, 16, 0);
    // The value is read as alpha, red, green, blue: black at 0x40, or 64 of 255, about a quarter
    // opaque.
    c.tooltipShadow = QColor::fromRgba(0x40000000);
    c.tooltipShadowBlur = 8;
    c.tooltipOffset = 56;
    c.tooltipWaitMs = 300;
}

void scrollbarDefaults(const ColorScheme& scheme, ScrollbarLook& bar) {
    bar.thumbAlwaysShown = true;
    bar.trackAlwaysShown = true;
    bar.draggable = true;
    bar.thickness = 4;
    // Half the thickness, which makes the ends of the thumb round. Change the two together.
    bar.thumbRadius = 2;
    // Thumb and track are the same colour at two strengths, so both follow the scheme into light
    // or dark.
    bar.thumb = withAlpha(scheme.onSurface, 0.45);
    bar.track = withAlpha(scheme.onSurface, 0.06);
    bar.trackBorder = std::nullopt;
    bar.crossAxisMargin = 0;
    bar.mainAxisMargin = 2;
}

Theme themed(const ColorScheme& scheme) {
    Theme t;
    t.scheme = scheme;
    // A reference into t, so what the helpers write through c ends up in the returned theme.
    ComponentDefaults& c = t.components;
    // Resolved once for the search bar, sheet and menu, so those three share one background even
    // when the scheme has no low container.
    const QColor low = scheme.surfaceContainerLow.value_or(scheme.surface);
    const QColor outlineVariant = scheme.outlineVariant.value_or(scheme.onBackground);
    c.appBarBackground = scheme.surface;
    c.appBarElevation = 0;
    c.appBarTitleCentred = false;
    c.appBarTitle = t.text.titleLarge.withWeight(600).withColour(scheme.onSurface);
    c.searchBarBackground = low;
    c.searchBarElevation = 0;
    c.searchBarSide = {outlineVariant, 1};
    c.searchBarRadius = 24;
    c.searchBarPadding = QMargins(12, 0, 12, 0);
    c.searchBarHeight = 44;
    c.dialogRadius = 24;
    c.sheetBackground = low;
    c.sheetTopRadius = 24;
    c.menuColour = low;
    c.menuRadius = 16;
    c.menuElevation = 6;
    buttonDefaults(t, outlineVariant, c);
    tooltipDefaults(t, scheme, c);
    c.chipSide = outlineVariant;
    c.checkboxRadius = 6;
    c.switchShowsCheck = true;
    c.switchCheckSize = 16;
    c.listRowInset = 4;
    c.snackBarFloating = true;
    c.snackBarRadius = 16;
    scrollbarDefaults(scheme, c.scrollbar);
    AppTheme::fieldTheme(scheme, c);
    return t;
}

}  // namespace

// The theme is built anew at each call. The flag has to match the role set, as nothing compares
// them.
Theme AppTheme::light() { return themed(schemeOf(seed_scheme::light, false)); }

Theme AppTheme::dark() { return themed(schemeOf(seed_scheme::dark, true)); }

// Needs nothing but the scheme and works out its own fallbacks, so it can be called on components
// that themed did not fill. Members other than the field ones are left alone.
void AppTheme::fieldTheme(const ColorScheme& scheme, ComponentDefaults& c) {
    QColor outlineVariant = scheme.outlineVariant.value_or(scheme.onBackground);
    c.fieldFill = scheme.surfaceContainerLow.value_or(scheme.surface);
    c.fieldPadding = QMargins(16, 12, 16, 12);
    c.fieldRadius = fieldBorder();
    c.fieldLabel = scheme.primary;
    c.fieldHint = withAlpha(scheme.onSurfaceVariant.value_or(scheme.onSurface), 0.7);
    c.fieldDisabled = {withAlpha(outlineVariant, 0.5), 1};
    c.fieldError = {scheme.error, 1};
    // Focus thickens the line from 1 to 1.6 and an error changes its colour, so a field that has
    // both still shows both.
    c.fieldErrorFocused = {scheme.error, 1.6};
    c.fieldFocused = {scheme.primary, 1.6};
    c.fieldNormal = {outlineVariant, 1};
}

// The first match wins: a disabled field with an error gets the disabled line, and an enabled one
// with error and focus gets the error colour at 1.6.
BorderLine AppTheme::fieldLine(const Theme& theme, bool enabled, bool error, bool focused) {
    const ComponentDefaults& c = theme.components;
    if (!enabled) return c.fieldDisabled;
    if (error) return focused ? c.fieldErrorFocused : c.fieldError;
    if (focused) return c.fieldFocused;
    return c.fieldNormal;
}

}  // namespace velto
