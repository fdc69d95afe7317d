/*
 * Lays out a child with a small margin and paints a dot or a short label at its top right corner.
 * The setters only ask for a repaint; badgeRect() works from the child's current geometry, so the
 * badge follows the layout.
 */
#include "toolkit/src/ui/badge.h"
#include "toolkit/src/theme.h"
#include <QGridLayout>
#include <QPainter>

namespace velto {

namespace {
const int margin = 6;  // room for the badge to stand out of the child's corner
}

Badge::Badge(QWidget* child, std::optional<QString> label, QWidget* parent)
    : QWidget(parent), child_(child), label_(std::move(label)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(margin, margin, margin, 0);
    layout->addWidget(child_, 0, 0);
    // The widget's own font is the label's font, so badgeRect() measures with the font that
    // paintEvent() draws in.
    setFont(Theme::of(parent).text.labelSmall.fontFor(parent));
}

void Badge::setLabel(std::optional<QString> label) {
    label_ = std::move(label);
    update();
}

void Badge::setShown(bool shown) {
    shown_ = shown;
    update();
}

QString Badge::countText(int count) { return count > 99 ? QString("99+") : QString::number(count); }

QRectF Badge::badgeRect() const {
    const QRect c = child_->geometry();
    if (!label_) return QRectF(c.right() - 4, c.top() - 2, 6, 6);
    // Never narrower than high: a text 7 wide gives max(16, 15) = 16, a circle, and one 22 wide
    // gives 30, a pill. An empty label is also a full circle, not the dot.
    const double h = 16, w = qMax(h, fontMetrics().horizontalAdvance(*label_) + 8.0);
    return QRectF(c.right() - w / 2 + 2, c.top() - h / 2 + 2, w, h);
}

void Badge::paintEvent(QPaintEvent*) {
    if (!shown_) return;
    const ColorScheme& s = Theme::of(this).scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = badgeRect();
    p.setPen(Qt::NoPen);
    p.setBrush(s.error);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    if (label_) {
        p.setPen(s.onError);
        p.drawText(box, Qt::AlignCenter, *label_);
    }
}

}  // namespace velto
