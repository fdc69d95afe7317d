/*
 * Makes a flat push button that looks like a link, with its text and optional icon in the theme's
 * primary colour.
 */
#include "ui/src/controls/velto_link_button.h"

#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"

namespace velto {

QPushButton* veltoLinkButton(const QString& label, QWidget* parent, const QString& icon, int iconSize) {
    const Theme& theme = Theme::of(parent);
    auto* button = new QPushButton(label, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(theme.text.labelLarge.fontFor(parent));
    // An iconSize of 0 or less falls back to the theme's large spacing.
    if (!icon.isEmpty())
        button->setIcon(VeltoIcons::pixmap(icon, iconSize > 0 ? iconSize : theme.metrics.spacing.l, theme.scheme.primary));
    // Starts from the button's own palette, so its other colours stay as they are.
    QPalette link = button->palette();
    link.setColor(QPalette::ButtonText, theme.scheme.primary);
    button->setPalette(link);
    button->setAccessibleName(label);
    return button;
}

}  // namespace velto
