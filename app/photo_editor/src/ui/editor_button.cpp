/*
 * Sets up the whole button in the constructor, fixing the theme's spacing and the media colours
 * into one style sheet at that moment, and routes Qt's clicked signal to the given callback.
 * setChosen later switches the lit look through the checked state.
 */
#include "photo_editor/src/ui/editor_button.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"

namespace velto {

EditorButton::EditorButton(const QString& icon, const QString& label, std::function<void()> onTap, QWidget* parent,
                           int iconSize)
    : QToolButton(parent) {
    setText(label);
    setAccessibleName(label);
    setToolButtonStyle(icon.isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon);
    if (!icon.isEmpty()) {
        // Asked for at twice the shown size, 44 for the default 22, to stay sharp on dense
        // screens.
        setIcon(VeltoIcons::pixmap(icon, iconSize * 2, FixedRoles::media.ink));
        setIconSize(QSize(iconSize, iconSize));
    }
    setCursor(Qt::PointingHandCursor);
    // Reachable with the Tab key, while a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    const Theme& theme = Theme::of(parent);
    const MediaSurface& media = FixedRoles::media;
    setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none; border-radius: %2px;"
                                 " padding: %3px %4px; font-size: 10px; }"
                                 "QToolButton:checked { background: %5; }"
                                 "QToolButton:disabled { color: %6; }"
                                 "QToolButton:focus { border: 1px solid %7; }")
                      .arg(media.ink.name(QColor::HexArgb))
                      .arg(theme.metrics.spacing.s)
                      .arg(theme.metrics.spacing.xs)
                      .arg(theme.metrics.spacing.s)
                      .arg(media.highlight.name(QColor::HexArgb), media.disabledInk.name(QColor::HexArgb),
                           media.dimmedInk.name(QColor::HexArgb)));
    connect(this, &QToolButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

void EditorButton::setChosen(bool chosen) {
    // Buttons that never get here stay uncheckable and do not light up. Once checkable, a click
    // toggles the state before onTap runs, so a setChosen call made from onTap has the last word.
    setCheckable(true);
    setChecked(chosen);
}

}  // namespace velto
