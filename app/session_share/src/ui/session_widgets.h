#pragma once
// Small widgets the session screens share: the muted footnote line, the flat text button, the
// round icon button at a row's end and the hairline between rows.
#include "session_share/src/services/velto_sessions.h"
#include "toolkit/src/text_style.h"
#include "toolkit/src/theme.h"
#include "ui/src/controls/plain_parts.h"
#include "ui/src/velto_icons.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace velto {

inline QLabel* mutedSmallLine(const QString& text, QWidget* parent, bool centred) {
    const Theme& theme = Theme::of(parent);
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (centred) label->setAlignment(Qt::AlignHCenter);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(label);
    return label;
}

inline QPushButton* flatTextButton(const QString& label, const QString& icon, const QColor& ink, int iconSide,
                                   QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* button = new QPushButton(label, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty()) button->setIcon(VeltoIcons::pixmap(icon, iconSide, ink));
    button->setAccessibleName(label);
    theme.text.labelLarge.withColour(ink).applyTo(button);
    return button;
}

// Named by its tip, which a screen reader reads.
inline QToolButton* rowIconButton(const QString& icon, const QString& tip, const QColor& ink, QWidget* parent) {
    constexpr int side = 20;
    auto* button = new QToolButton(parent);
    button->setIcon(VeltoIcons::pixmap(icon, side, ink));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

inline QFrame* rowDivider(QWidget* parent) {
    QFrame* line = outlineDivider(parent);
    line->setFixedHeight(1);
    return line;
}

inline void openSessionsTab() {
    if (VeltoSessions::hooks.openTab) VeltoSessions::hooks.openTab();
}

}  // namespace velto
