/*
 * Works out one text style in the constructor and applies it to the elided label it derives from.
 */
#include "ui/src/controls/velto_name_text.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_colours.h"

namespace velto {

VeltoNameText::VeltoNameText(const QString& name, std::optional<QColor> colour, std::optional<TextStyle> style,
                             QWidget* parent)
    : ElidedText(name, 1, parent) {
    const Theme& theme = Theme::of(parent);
    TextStyle shown = veltoNameStyle(style.value_or(theme.text.bodyLarge), colour);
    // Fills in the theme's ink only when the style still has no colour.
    if (!shown.colour) shown.colour = theme.scheme.onSurface;
    shown.applyTo(this);
}

}  // namespace velto
