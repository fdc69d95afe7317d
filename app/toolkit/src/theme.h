#pragma once
// The theme: a colour scheme (light or dark, some roles optional), the text theme, the measures and the
// component defaults. Widgets read Theme::of(context) when they are built; a subtree may be
// given a theme of its own. The app's two themes come from the kit's AppTheme.
#include "toolkit/src/style_metrics.h"
#include "toolkit/src/text_style.h"
#include "toolkit_core/src/listenable.h"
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
    std::optional<QColor> secondaryContainer, onSecondaryContainer, tertiaryContainer, onTertiaryContainer;
    std::optional<QColor> errorContainer, onErrorContainer, surfaceDim, surfaceBright, scrim, surfaceTint;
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

// The look of a filled or outlined button: whether it spans the width it is given, its fixed
// height, round ends (stadium), its label and its border line.
struct WideButtonLook {
    bool fullWidth = false;
    double height = 40;
    bool stadium = true;
    TextStyle label{14, 500, 0.1};
    // The border line of an outlined button; none for a filled one.
    std::optional<QColor> side;
};

struct ScrollbarLook {
    bool thumbAlwaysShown = true;
    bool trackAlwaysShown = true;
    bool draggable = true;
    double thickness = 4;
    double thumbRadius = 2;
    QColor thumb, track;
    // No border line on the track.
    std::optional<QColor> trackBorder;
    // Space beside the bar (across it) and at its two ends (along it).
    double crossAxisMargin = 0;
    double mainAxisMargin = 2;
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

    // The app bar: its surface without elevation or tint, its title at the start.
    QColor appBarBackground;
    double appBarElevation = 0;
    bool appBarTitleCentred = false;
    TextStyle appBarTitle{22};
    // The search bar.
    QColor searchBarBackground;
    double searchBarElevation = 0;
    BorderLine searchBarSide;
    double searchBarRadius = 28;
    QMargins searchBarPadding{12, 0, 12, 0};
    double searchBarHeight = 44;
    // Buttons.
    WideButtonLook filledButton, outlinedButton;
    bool textButtonStadium = true;
    bool segmentedButtonStadium = true;
    double raisedButtonElevation = 1;
    // The switch's thumb: a check mark of this size while on, nothing while off (0: no mark).
    double switchCheckSize = 0;
    // The tooltip's shadow and its space from the window's sides.
    QColor tooltipShadow;
    double tooltipShadowBlur = 0;
    QMargins tooltipMargin{0, 0, 0, 0};
    // Snack bars float above the page with rounded corners.
    bool snackBarFloating = false;
    double snackBarRadius = 4;
    ScrollbarLook scrollbar;
};

struct Theme {
    ColorScheme scheme;
    TextTheme text;
    ComponentDefaults components;
    StyleMetrics metrics;

    bool isDark() const { return scheme.dark; }
    // Secondary text and icons: captions, second lines, hints beside a value.
    QColor mutedText() const { return scheme.onSurfaceVariant.value_or(scheme.onSurface); }

    // The theme in effect at the widget: the nearest given one, else the app's current one.
    static const Theme& of(const QWidget* context);
    static void provide(QWidget* widget, const Theme& theme);
    // The app's light and dark themes and which one is in use.
    static void setAppThemes(const Theme& light, const Theme& dark);
    static void setDarkMode(bool dark);
    static const Theme& app();
    // Changes whenever a theme is given to a subtree or the app's light or dark mode switches,
    // for what draws through style sheets set once (the scroll bars).
    static Listenable& changes();
};

// A plain scheme for tests and for the time before the app sets its own themes.
Theme fallbackTheme(bool dark);

}  // namespace velto
