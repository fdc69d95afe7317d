/*
 * Builds a flat tool button, with its label under an icon or alone when no icon is named, and runs
 * a stored callback on each click.
 */
#include "photo_editor/src/editor_button.h"

#include "ui/src/velto_icons.h"

namespace velto {

EditorButton::EditorButton(const QString& icon, const QString& label, std::function<void()> onTap, QWidget* parent,
                           int iconSize)
    : QToolButton(parent) {
    setText(label);
    setAccessibleName(label);
    setToolButtonStyle(icon.isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon);
    if (!icon.isEmpty()) {
        // The pixmap is asked for at twice the shown size, so 24 asks for 48, and is then shown at
        // 24.
        setIcon(VeltoIcons::pixmap(icon, iconSize * 2, Qt::white));
        setIconSize(QSize(iconSize, iconSize));
    }
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent; border: none; border-radius: 8px;"
                                 " padding: 4px 8px; font-size: 10px; }"
                                 "QToolButton:checked { background: rgba(255, 255, 255, 46); }"
                                 "QToolButton:disabled { color: rgba(255, 255, 255, 90); }"
                                 "QToolButton:focus { border: 1px solid rgba(255, 255, 255, 160); }"));
    // Calling an empty std::function throws, so a button without a callback must be caught here.
    connect(this, &QToolButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

// The button becomes checkable with the first call; from then on a click also toggles it.
void EditorButton::setChosen(bool chosen) {
    setCheckable(true);
    setChecked(chosen);
}

}  // namespace velto
