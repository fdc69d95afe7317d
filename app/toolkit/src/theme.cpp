/*
 * Keeps the app's light and dark themes and finds the one for a widget: the nearest theme provided
 * above it, else the app's current one. Providing or switching a theme also sets a QPalette made
 * from it, so Qt's own controls match. provide() and setDarkMode() then fire changes();
 * setAppThemes() renews only the palette.
 */
#include "toolkit/src/theme.h"
#include "toolkit/src/inherited.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace velto {

namespace {
// Both start as the fallback, so app() has an answer before setAppThemes() is called.
struct AppThemes {
    Theme light = fallbackTheme(false);
    Theme dark = fallbackTheme(true);
    bool darkMode = false;
};
// A reference from Theme::app() points into this one object, so what it shows changes when
// setAppThemes() assigns new themes.
AppThemes& appThemes() {
    static AppThemes themes;
    return themes;
}

// Qt's own controls (fields, tick boxes, radio buttons, menus) draw from a QPalette, not from
// the theme: this one gives them the scheme's colours, so they stay readable on a dark scheme.
// Fields and boxes sit a step off the surface, so their edges show on either scheme.
QPalette controlPalette(const Theme& theme) {
    const ColorScheme& s = theme.scheme;
    // A scheme without the container role falls back to the plain surface, as both fallback themes
    // do.
    const QColor field = s.dark ? s.surfaceContainerHighest.value_or(s.surface) : s.surfaceContainerLowest.value_or(s.surface);
    QPalette palette;
    palette.setColor(QPalette::Window, s.surface);
    palette.setColor(QPalette::WindowText, s.onSurface);
    palette.setColor(QPalette::Base, field);
    palette.setColor(QPalette::AlternateBase, s.surfaceContainer.value_or(s.surface));
    palette.setColor(QPalette::Text, s.onSurface);
    palette.setColor(QPalette::Button, s.surfaceContainerHigh.value_or(s.surface));
    palette.setColor(QPalette::ButtonText, s.onSurface);
    palette.setColor(QPalette::PlaceholderText, theme.mutedText());
    palette.setColor(QPalette::Highlight, s.primary);
    palette.setColor(QPalette::HighlightedText, s.onPrimary);
    // Must come after the calls above: setColor() without a group writes every group, the disabled
    // one too, and would undo the fading.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        QColor faded = s.onSurface;
        faded.setAlphaF(0.38f);
        palette.setColor(QPalette::Disabled, role, faded);
    }
    return palette;
}

// The application's palette follows the app theme in use.
void paletteFollowsApp() {
    // The cast gives null while no application exists or when it has no widgets, so themes can be
    // set then without a palette to update.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setPalette(controlPalette(Theme::app()));
}
}  // namespace

// Read it again after changes() rather than keeping the reference: switching the mode makes app()
// return the other object.
const Theme& Theme::of(const QWidget* context) {
    if (const auto* given = lookupInherited<Theme>(context)) return *given;
    return app();
}

void Theme::provide(QWidget* widget, const Theme& theme) {
    // Stored before the signal goes out, so a listener that calls of() already finds the new
    // theme.
    provideInherited(widget, theme);
    widget->setPalette(controlPalette(theme));
    emit changes().changed();
}

void Theme::setAppThemes(const Theme& light, const Theme& dark) {
    appThemes().light = light;
    appThemes().dark = dark;
    paletteFollowsApp();
}

void Theme::setDarkMode(bool dark) {
    // Setting the mode already in use leaves the palette and the listeners alone.
    if (appThemes().darkMode == dark) return;
    appThemes().darkMode = dark;
    paletteFollowsApp();
    emit changes().changed();
}

Listenable& Theme::changes() {
    // Never deleted, so it is still there for widgets that go away late while the program ends.
    static auto* changes = new Listenable;
    return *changes;
}

const Theme& Theme::app() { return appThemes().darkMode ? appThemes().dark : appThemes().light; }

// Fills only the roles every scheme must have; the optional ones stay empty and readers take their
// value_or() fallback. The component colours are copied from the scheme, so the scheme has to be
// filled first.
Theme fallbackTheme(bool dark) {
    Theme t;
    ColorScheme& s = t.scheme;
    s.dark = dark;
    s.primary = dark ? QColor(0xFFBAC3FF) : QColor(0xFF3F51B5);
    s.onPrimary = dark ? QColor(0xFF08218A) : QColor(Qt::white);
    s.secondary = dark ? QColor(0xFFC3C5DD) : QColor(0xFF5B5D72);
    s.onSecondary = dark ? QColor(0xFF2D2F42) : QColor(Qt::white);
    s.error = dark ? QColor(0xFFFFB4AB) : QColor(0xFFBA1A1A);
    s.onError = dark ? QColor(0xFF690005) : QColor(Qt::white);
    s.surface = dark ? QColor(0xFF121318) : QColor(0xFFFBF8FF);
    s.onSurface = dark ? QColor(0xFFE4E1E9) : QColor(0xFF1B1B21);
    s.background = s.surface;
    s.onBackground = s.onSurface;
    s.outline = dark ? QColor(0xFF8F909A) : QColor(0xFF767680);
    ComponentDefaults& c = t.components;
    c.sheetBackground = s.surface;
    c.menuColour = s.surface;
    c.tooltipBackground = s.onSurface;
    c.chipSide = s.outline;
    c.fieldFill = s.surface;
    c.fieldLabel = s.primary;
    c.fieldHint = s.onSurface;
    c.fieldDisabled = {s.outline, 1};
    c.fieldError = {s.error, 1};
    c.fieldErrorFocused = {s.error, 2};
    c.fieldFocused = {s.primary, 2};
    c.fieldNormal = {s.outline, 1};
    c.appBarBackground = s.surface;
    c.appBarTitle = t.text.titleLarge.withColour(s.onSurface);
    c.searchBarBackground = s.surface;
    c.searchBarSide = {s.outline, 1};
    c.tooltipShadow = QColor(0, 0, 0, 0x40);
    // Thumb and track are the text colour at low opacity, so they stand out from a light and a
    // dark surface alike.
    QColor thumb = s.onSurface, track = s.onSurface;
    thumb.setAlphaF(0.45f);
    track.setAlphaF(0.06f);
    c.scrollbar.thumb = thumb;
    c.scrollbar.track = track;
    return t;
}

}  // namespace velto
