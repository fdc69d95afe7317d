/*
 * Builds a flat icon button whose glyph is painted once, at creation, in the colours of the
 * parent's theme.
 */
#include "account/src/ui/account_icon_button.h"

#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"

#include <QToolButton>

namespace velto {

QToolButton* accountIconButton(const QString& icon, const QString& name, QWidget* parent, std::optional<QColor> colour) {
    const Theme& theme = Theme::of(parent);
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setIcon(QIcon(VeltoIcons::pixmap(
        icon, 22, colour.value_or(theme.mutedText()))));
    button->setToolTip(name);
    // The button shows no text, so this is what a screen reader can speak.
    button->setAccessibleName(name);
    return button;
}

}  // namespace velto
