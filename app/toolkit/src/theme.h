#pragma once
// The theme: a colour scheme (light or dark, some roles optional), the text theme, the measures and the
// component defaults. Widgets read Theme::of(context) when they are built; a subtree may be
// given a theme of its own. The app's two themes come from the kit's AppTheme.
#include "toolkit/src/style_metrics.h"
#include "toolkit/src/text_style.h"
#include <QColor>
#include <QMargins>
#include <optional>

class QWidget;

namespace velto {

struct ColorScheme {
    bool dark = false;
    QColor primary, onPrimary, secondary, onSecondary, error, onError;
    QColor surface, onSurface, background, onBackground, outline;
    std::optional<QColor> primaryContainer, onPrimaryContainer, tertiary, onTertiary;
    std::optional<QColor> surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    std::optional<QColor> onSurfaceVariant, outlineVariant, inverseSurface, onInverseSurface, inversePrimary, shadow;
};

struct TextTheme {
    TextStyle displayLarge{57}, displayMedium{45}, displaySmall{36};
    TextStyle headlineLarge{32}, headlineMedium{28}, headlineSmall{24};
    TextStyle titleLarge{22}, titleMedium{16, 500, 0.15}, titleSmall{14, 500, 0.1};
    TextStyle bodyLarge{16, 400, 0.5}, bodyMedium{14, 400, 0.25}, bodySmall{12, 400, 0.4};
    TextStyle labelLarge{14, 500, 0.1}, labelMedium{12, 500, 0.5}, labelSmall{11, 500, 0.5};
};

// The border line of a field in one state.
struct BorderLine {
    QColor colour;
    double width = 1.0;
};

struct ComponentDefaults {
    double dialogRadius = 28;
    QColor sheetBackground;
    double sheetTopRadius = 28;
    QColor menuColour;
    double menuRadius = 4;
    double menuElevation = 3;
    QColor tooltipBackground;
    double tooltipRadius = 4;
    TextStyle tooltipText{12};
    QMargins tooltipPadding{16, 8, 16, 8};
    double tooltipOffset = 24;
    int tooltipWaitMs = 300;
    double buttonHeight = 40;
    QColor chipSide;
    double checkboxRadius = 2;
    bool switchShowsCheck = false;
    int listRowInset = 16;
    // Text fields.
    QColor fieldFill;
    QMargins fieldPadding{16, 12, 16, 12};
    double fieldRadius = 4;
    QColor fieldLabel, fieldHint;
    BorderLine fieldDisabled, fieldError, fieldErrorFocused, fieldFocused, fieldNormal;
};

struct Theme {
    ColorScheme scheme;
    TextTheme text;
    ComponentDefaults components;
    StyleMetrics metrics;

    bool isDark() const { return scheme.dark; }

    // The theme in effect at the widget: the nearest given one, else the app's current one.
    static const Theme& of(const QWidget* context);
    static void provide(QWidget* widget, const Theme& theme);
    // The app's light and dark themes and which one is in use.
    static void setAppThemes(const Theme& light, const Theme& dark);
    static void setDarkMode(bool dark);
    static const Theme& app();
};

// A plain scheme for tests and for the time before the app sets its own themes.
Theme fallbackTheme(bool dark);

}  // namespace velto
