#pragma once
// A word-wrapped label in a text style: the simple editor's page and panel write with it.
#include "toolkit/src/theme.h"

#include <QLabel>

namespace velto {

inline QLabel* wrappedLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    style.applyTo(label);
    return label;
}

}  // namespace velto
