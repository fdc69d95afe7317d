/*
 * Stacks an icon over a small label in one muted ink and runs a callback when the mouse is
 * released on it.
 */
#include "ui/src/controls/velto_tool_button.h"
#include "toolkit/src/theme.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velto {

VeltoToolButton::VeltoToolButton(QString icon, QString label, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), onTap_(std::move(onTap)) {
    const Theme& theme = Theme::of(parent);
    const QColor ink = theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme.metrics.padding.toolButton);
    column->setSpacing(theme.metrics.spacing.xxs);
    auto* glyph = new VeltoIcon(icon, 24, ink, this);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    // Reads label_, as the parameter was moved into it and no longer holds the text.
    auto* text = new QLabel(label_, this);
    theme.text.labelSmall.withColour(ink).applyTo(text);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    // Short labels still give a button 56 wide; longer ones may widen it.
    setMinimumWidth(56);
    setCursor(Qt::PointingHandCursor);
    // One button for accessibility: the parts inside are not announced apart.
    KitAccessible::markButton(this);
    setAccessibleName(label_);
}

// The whole widget is the target, margins included. Letting go outside it runs nothing, and an
// empty callback is skipped.
void VeltoToolButton::mouseReleaseEvent(QMouseEvent* event) {
    if (onTap_ && rect().contains(event->position().toPoint())) onTap_();
}

}  // namespace velto
