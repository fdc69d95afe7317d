#pragma once
// The app's light and dark themes, made from one seed colour, and the text-field look that the
// kit and many pages share. The app's root installs them with Theme::setAppThemes.
#include "toolkit/src/theme.h"

namespace velto {

class AppTheme {
public:
    static constexpr QRgb seed = 0xFF3D5AFE;
    static Theme light();
    static Theme dark();
    // Sets the field look of the components from the scheme.
    static void fieldTheme(const ColorScheme& scheme, ComponentDefaults& components);
    static double fieldBorder(double radius = 16) { return radius; }
    // The line of a field's border in its state, checked in the order disabled, error, focused.
    static BorderLine fieldLine(const Theme& theme, bool enabled, bool error, bool focused);
};

}  // namespace velto
