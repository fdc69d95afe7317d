/*
 * Paints a rounded, optionally bordered box behind a panel's content, and styles the text buttons
 * and wrapped labels placed in such boxes. Sizes come from the theme; colours are passed in by the
 * caller.
 */
#include "find_device/src/ui/find_panel.h"

#include "toolkit/src/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace velto {

FindPanel::FindPanel(QColor fill, std::optional<QColor> border, double radius, QWidget* parent)
    : QWidget(parent), fill_(fill), border_(border), radius_(radius) {
    setContentsMargins(Theme::of(parent).metrics.padding.card);
}

void FindPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Pulled in by half a pixel on each side, so the 1 wide border, which is centred on the path,
    // covers whole pixels: in a box 100 wide the path runs from 0.5 to 99.5 and the pen from 0 to
    // 100.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    painter.fillPath(box, fill_);
    if (border_) {
        painter.setPen(QPen(*border_, 1));
        painter.drawPath(box);
    }
}

void inkButton(QPushButton* button, QColor ink, std::optional<QColor> fill) {
    const Theme& theme = Theme::of(button);
    button->setFlat(!fill);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: %3px; padding: %4px %5px; }")
                              .arg(ink.name(QColor::HexArgb), fill ? fill->name(QColor::HexArgb) : QStringLiteral("transparent"))
                              .arg(theme.metrics.radius.small)
                              .arg(theme.metrics.spacing.xs)
                              .arg(theme.metrics.spacing.s));
}

QLabel* wrappedWords(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    style.applyTo(label);
    return label;
}

}  // namespace velto
