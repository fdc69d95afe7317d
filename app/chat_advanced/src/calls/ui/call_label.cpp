#include "chat_advanced/src/calls/ui/call_label.h"

#include "toolkit/src/theme.h"

#include <QLabel>

namespace velto {

QLabel* callLabel(const TextStyle& style, QRgb ink, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    style.withColour(QColor::fromRgba(ink)).applyTo(label);
    return label;
}

}  // namespace velto
