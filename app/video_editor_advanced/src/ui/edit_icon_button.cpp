/*
 * Makes an auto-raised tool button with its icon coloured from the parent's theme at creation; the
 * parent must not be null if it is to own the button.
 */
#include "video_editor_advanced/src/ui/edit_icon_button.h"

#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"

#include <QToolButton>

namespace velto {

QToolButton* editIconButton(const QString& icon, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(VeltoIcons::pixmap(icon, 22, Theme::of(parent).scheme.onSurface));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

}  // namespace velto
