/*
 * Dims its parent's area behind a centred card that shows a text, a progress bar and a Stop
 * button. The constructor builds the card once and leaves the layer hidden; afterwards showBusy
 * alone decides whether it is seen and fills in the parts. Control flows back through stopPressed,
 * which the button's click raises: nothing here ends the work or hides the layer at that moment,
 * so it stays up until showBusy is called without a text.
 */
#include "video_editor_advanced/src/ui/edit_busy_layer.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/linear_progress.h"
#include "video_editor_advanced/src/ui/media_edit_colours.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace velto {

EditBusyLayer::EditBusyLayer(QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    // A plain QWidget subclass paints no style sheet background without this attribute; the
    // dimming would not appear.
    setAttribute(Qt::WA_StyledBackground);
    const QColor dim = mediaEditColours::dimmed();
    setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4);").arg(dim.red()).arg(dim.green()).arg(dim.blue()).arg(dim.alpha()));
    auto* centre = new QVBoxLayout(this);
    auto* card = new QWidget(this);
    card->setAttribute(Qt::WA_StyledBackground);
    // The name keeps the card's rule to the card itself; a bare rule would cascade to the label
    // and the button inside it.
    card->setObjectName(QStringLiteral("busyCard"));
    card->setStyleSheet(QStringLiteral("#busyCard { background: %1; border-radius: 16px; }")
                            .arg(theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface).name()));
    auto* inner = new QVBoxLayout(card);
    const Spacing& space = theme.metrics.spacing;
    inner->setContentsMargins(space.xl, space.xl, space.xl, space.xl);
    inner->setSpacing(space.l);
    text_ = new QLabel(card);
    // The layer's own rule has no selector and so reaches its descendants; without this the label
    // would get the dimming colour as its background.
    text_->setStyleSheet(QStringLiteral("background: transparent;"));
    theme.text.titleMedium.withColour(theme.scheme.onSurface).applyTo(text_);
    text_->setAlignment(Qt::AlignCenter);
    progress_ = new LinearProgress(std::nullopt, card);
    progress_->setFixedWidth(240);
    progress_->setAccessibleName(QStringLiteral("Progress"));
    stop_ = new QPushButton(QStringLiteral("Stop"), card);
    stop_->setFlat(true);
    stop_->setAccessibleName(QStringLiteral("Stop"));
    connect(stop_, &QPushButton::clicked, this, &EditBusyLayer::stopPressed);
    inner->addWidget(text_);
    inner->addWidget(progress_, 0, Qt::AlignHCenter);
    inner->addWidget(stop_, 0, Qt::AlignHCenter);
    centre->addWidget(card, 0, Qt::AlignCenter);
    hide();
}

// Without a text the call returns right after hiding, so the parts keep their last values and
// nothing is announced.
void EditBusyLayer::showBusy(const std::optional<QString>& text, std::optional<double> progress, bool stoppable) {
    setVisible(text.has_value());
    if (!text) return;
    raise();
    text_->setText(*text);
    progress_->setValue(progress);
    stop_->setVisible(stoppable);
    // Announced as a whole percentage, 0.426 as 43; progress without a share is announced as 0.
    QAccessibleValueChangeEvent announce(progress_, int(std::lround(progress.value_or(0) * 100)));
    QAccessible::updateAccessibility(&announce);
}

}  // namespace velto
