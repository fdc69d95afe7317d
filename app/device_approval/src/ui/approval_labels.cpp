/*
 * Builds labels owned by the given parent that wrap long text; the caller still has to add them to
 * a layout.
 */
#include "device_approval/src/ui/approval_labels.h"

#include "toolkit/src/theme.h"

#include <QFontDatabase>
#include <QLabel>

namespace velto {

QLabel* wrappedLabel(const QString& text, const TextStyle& style, const QColor& colour, QWidget* parent,
                     Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    style.withColour(colour).applyTo(label);
    return label;
}

// Sets font and palette directly instead of through a TextStyle. The size is cut to whole pixels,
// so 22.5 gives 22.
QLabel* codeLabel(const QString& code, double size, QWidget* parent) {
    auto* label = new QLabel(code, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(int(size));
    label->setFont(font);
    // Changes a copy of the label's palette, so the label's other colour roles stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::of(parent).scheme.onSurface);
    label->setPalette(palette);
    return label;
}

}  // namespace velto
