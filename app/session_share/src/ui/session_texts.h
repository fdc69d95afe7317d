#pragma once
// The session screens' lines of words: wrapped, in a style, and always plain text, since many
// carry names other members chose.
#include "toolkit/src/text_style.h"

#include <QLabel>

namespace velto {

inline QLabel* sessionText(const QString& text, const TextStyle& style, QWidget* parent, Qt::Alignment align = Qt::AlignLeft) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align);
    style.applyTo(label);
    return label;
}

}  // namespace velto
