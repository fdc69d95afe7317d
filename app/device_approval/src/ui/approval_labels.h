#pragma once
// The few text pieces the approval pages share: a wrapped label in a style and a colour, and a
// selectable monospaced code.
#include "toolkit/src/text_style.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace velto {

QLabel* wrappedLabel(const QString& text, const TextStyle& style, const QColor& colour, QWidget* parent,
                     Qt::Alignment alignment = Qt::AlignLeft);
// A code a member compares by eye: monospaced, selectable, in the given size.
QLabel* codeLabel(const QString& code, double size, QWidget* parent);

}  // namespace velto
