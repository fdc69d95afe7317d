/*
 * Builds a card whose header shows or hides the body, and records each change under the fold key.
 * A release on the header calls toggle(), which flips the state, redraws and then stores it; the
 * constructor asks the same store for the starting state. The folds object is borrowed and must
 * outlive the card.
 */
#include "ui/src/velto_fold_card.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_folds.h"
#include "ui/src/velto_icons.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velto {

namespace {
// The tappable header row.
class FoldHeader : public QWidget {
public:
    explicit FoldHeader(VeltoFoldCard* card) : card_(card) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A press that is dragged off the header before the release doesn't toggle.
        if (rect().contains(event->position().toPoint())) card_->toggle();
    }

private:
    VeltoFoldCard* card_;
};
}  // namespace

VeltoFoldCard::VeltoFoldCard(VeltoFolds& folds, QString foldKey, QString title, QString subtitle, QWidget* body,
                             std::optional<bool> open, bool initiallyOpen, QWidget* parent)
    : QWidget(parent), folds_(folds), foldKey_(std::move(foldKey)), body_(body) {
    // Comes before isOpen() below, so that the stored state is there to be asked for.
    folds_.load();
    // An explicit open argument wins over what the folds answer.
    open_ = open.value_or(folds_.isOpen(foldKey_, initiallyOpen));
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    header_ = new FoldHeader(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(16, 12, 12, 12);
    auto* texts = new QVBoxLayout;
    auto* titleLabel = new QLabel(title);
    theme.text.titleMedium.withWeight(700).withLetterSpacing(0.2).withColour(theme.scheme.onSurface).applyTo(titleLabel);
    subtitle_ = new QLabel(subtitle);
    VeltoText::captionOf(parent).applyTo(subtitle_);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    arrow_ = new QLabel;
    arrow_->setFont(VeltoIcons::font(24));
    row->addWidget(arrow_);
    column->addWidget(header_);
    auto* bodyBox = new QWidget;
    auto* bodyLayout = new QVBoxLayout(bodyBox);
    bodyLayout->setContentsMargins(12, 0, 12, 16);
    bodyLayout->addWidget(body_);
    column->addWidget(bodyBox);
    // From here body_ is the padded box, so hiding it removes the padding as well and a closed
    // card ends at its header.
    body_ = bodyBox;
    header_->setAccessibleName(title);
    // Runs last, when the arrow, subtitle and body all exist and have a parent; showing a
    // parentless widget would open it as a window.
    redraw();
}

void VeltoFoldCard::toggle() {
    open_ = !open_;
    redraw();
    folds_.set(foldKey_, open_);
}

void VeltoFoldCard::redraw() {
    body_->setVisible(open_);
    // The status line shows only while the body is hidden, and an empty one takes no room.
    subtitle_->setVisible(!open_ && !subtitle_->text().isEmpty());
    arrow_->setText(VeltoIcons::glyph("expand_more"));
    // Turned half a turn while open.
    arrow_->setText(open_ ? QString(QChar(0xe5ce)) : VeltoIcons::glyph("expand_more"));
}

void VeltoFoldCard::paintEvent(QPaintEvent*) {
    // The bevel: a thin brand-gradient rim around the low container surface.
    const Theme& theme = Theme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outer;
    outer.addRoundedRect(QRectF(rect()), 16, 16);
    p.fillPath(outer, VeltoColors::soft(0.24, rect()));
    QPainterPath inner;
    // Inset by 1 with radius 15 against 16, which leaves a rim one pixel wide.
    inner.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 15, 15);
    p.fillPath(inner, theme.scheme.surfaceContainerLow.value_or(theme.scheme.surface));
}

}  // namespace velto
