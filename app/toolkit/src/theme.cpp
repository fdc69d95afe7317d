#include "toolkit/src/theme.h"
#include "toolkit/src/inherited.h"

namespace velto {

namespace {
struct AppThemes {
    Theme light = fallbackTheme(false);
    Theme dark = fallbackTheme(true);
    bool darkMode = false;
};
AppThemes& appThemes() {
    static AppThemes themes;
    return themes;
}
}  // namespace

const Theme& Theme::of(const QWidget* context) {
    if (const auto* given = lookupInherited<Theme>(context)) return *given;
    return app();
}

void Theme::provide(QWidget* widget, const Theme& theme) {
    provideInherited(widget, theme);
    emit changes().changed();
}

void Theme::setAppThemes(const Theme& light, const Theme& dark) {
    appThemes().light = light;
    appThemes().dark = dark;
}

void Theme::setDarkMode(bool dark) {
    if (appThemes().darkMode == dark) return;
    appThemes().darkMode = dark;
    emit changes().changed();
}

Listenable& Theme::changes() {
    static auto* changes = new Listenable;
    return *changes;
}

const Theme& Theme::app() { return appThemes().darkMode ? appThemes().dark : appThemes().light; }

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
    QColor thumb = s.onSurface, track = s.onSurface;
    thumb.setAlphaF(0.45f);
    track.setAlphaF(0.06f);
    c.scrollbar.thumb = thumb;
    c.scrollbar.track = track;
    return t;
}

}  // namespace velto
