/*
 * Builds the composer's small shared widgets, taking colours, sizes and text styles from the theme
 * of the parent they are given. The plain ones are ready-made Qt widgets that the caller places.
 * ElidedLine and RemoveBadge are classes of their own because they have to react to resizing and
 * painting.
 */
#include "broadcast/src/ui/composer_pieces.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/tooltip.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/velto_icons.h"

#include <QComboBox>
#include <QPainter>
#include <QToolButton>

namespace velto {

QToolButton* composerIconButton(const QString& icon, const QString& tip, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    const int size = theme.metrics.spacing.xl;
    button->setIcon(VeltoIcons::pixmap(icon, size, theme.mutedText()));
    button->setIconSize(QSize(size, size));
    // The button shows only an icon, so the tooltip's words also serve as its name for screen
    // readers.
    button->setAccessibleName(tip);
    Tooltip::attach(button, tip);
    return button;
}

QLabel* composerSmallLine(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    const Theme& theme = Theme::of(parent);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(label);
    return label;
}

QLabel* composerCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    Theme::of(parent).text.labelMedium.applyTo(label);
    return label;
}

void fitNarrow(VeltoDropdown* dropdown) {
    // Bases the box's size hint on the minimum length set below, here four characters plus the
    // icon, instead of on its longest entry.
    dropdown->box()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dropdown->box()->setMinimumContentsLength(4);
    dropdown->setMinimumWidth(0);
    // Ignored lets the layout make the dropdown narrower than its hint; without it the row could
    // still force the sheet wider.
    dropdown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

ElidedLine::ElidedLine(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text)) {
    setTextFormat(Qt::PlainText);  // circle names, places
    setMinimumWidth(0);
    // With Ignored the layout disregards the width of the text, so the label can become narrower
    // than its words and the cut in resizeEvent has something to do.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(full_);
}

void ElidedLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Cuts from full_ and not from the text on show, so a label that grows again gets its missing
    // words back.
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
}

RemoveBadge::RemoveBadge(int side, QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Remove"));
    Tooltip::attach(this, QStringLiteral("Remove"));
}

void RemoveBadge::paintEvent(QPaintEvent*) {
    FillPainter painter(this, FixedRoles::media.controlsBackdrop);
    painter.drawEllipse(rect());
    // The cross takes two thirds of the badge and is centred: a badge 24 wide gets an icon of 16
    // with a margin of 4 on each side.
    const int icon = width() * 2 / 3;
    painter.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                       VeltoIcons::pixmap(QStringLiteral("close"), icon, FixedRoles::media.ink));
    // A QAbstractButton draws nothing by itself, so keyboard focus has to be painted here. The
    // ring is drawn one pixel inside the edge to avoid being clipped, and without a brush so that
    // it does not cover the cross.
    if (hasFocus()) {
        painter.setPen(FixedRoles::media.ink);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
    }
}

}  // namespace velto
