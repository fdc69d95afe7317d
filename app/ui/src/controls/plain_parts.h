#pragma once
// Two small parts pages put between their sections: a muted note and a divider line.
#include "toolkit/src/theme.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>

namespace velto {

// Small wrapped words in the muted text colour, under a control or a section.
inline QLabel* mutedNote(const QString& text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(label);
    return label;
}

// A plain horizontal line in the outline colour.
inline QFrame* outlineDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette colours = line->palette();
    const ColorScheme& s = Theme::of(parent).scheme;
    colours.setColor(QPalette::WindowText, s.outlineVariant.value_or(s.outline));
    line->setPalette(colours);
    return line;
}

}  // namespace velto
