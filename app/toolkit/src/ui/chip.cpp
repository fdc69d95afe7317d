/*
 * Draws a chip and turns clicks and keys into taps. Both kinds of input end in tap(), which flips
 * a selectable chip through setSelected() and then emits the signals; setSelected() called by a
 * page emits nothing. sizeHint() and paintEvent() share leadingText() and the same measures, so
 * the room asked for matches what is drawn.
 */
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/theme.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace velto {

namespace {
const int chipHeight = 32, padding = 12, gap = 6;
}

Chip::Chip(QString label, bool selectable, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), selectable_(selectable) {
    setFont(Theme::of(parent).text.labelLarge.fontFor(parent));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

void Chip::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    // Selecting can change the width: a chip without a glyph gains the check and its gap, 18 + 6 =
    // 24.
    updateGeometry();
    update();
}

void Chip::setLabel(QString label) {
    if (label_ == label) return;
    label_ = std::move(label);
    setAccessibleName(label_);
    updateGeometry();
    update();
}

void Chip::setLeading(QString glyph, QFont font) {
    glyph_ = std::move(glyph);
    glyphFont_ = std::move(font);
    updateGeometry();
    update();
}

// The check takes the glyph's place while selected. A chip that is not selectable keeps its glyph
// even after setSelected(true).
QString Chip::leadingText() const { return selectable_ && selected_ ? QString(QChar(0x2713)) : glyph_; }

QSize Chip::sizeHint() const {
    // A label 50 wide gives 24 + 50 = 74, or 98 with a leading glyph.
    int w = 2 * padding + fontMetrics().horizontalAdvance(label_);
    if (!leadingText().isEmpty()) w += 18 + gap;
    return QSize(w, chipHeight);
}

void Chip::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the chip does not count, so a press can be taken back by dragging off.
    if (!isEnabled() || !rect().contains(event->position().toPoint())) return;
    tap();
}

void Chip::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (isEnabled()) tap();
        // Returns without the base class, which would ignore the event and pass the key to the
        // parent; a disabled chip swallows it too.
        return;
    }
    QWidget::keyPressEvent(event);
}

void Chip::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus ring is drawn only in paintEvent(), so gaining or losing focus needs a repaint.
    update();
}

void Chip::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void Chip::tap() {
    if (selectable_) {
        // The state changes before either signal, so their handlers read the new isSelected();
        // selectedChanged comes before tapped.
        setSelected(!selected_);
        emit selectedChanged(selected_);
    }
    emit tapped();
}

void Chip::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset puts the 1-pixel border on whole pixels and keeps it inside the
    // widget.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The keyboard's place shows as a ring in the focus colour.
    if (hasFocus()) p.setPen(QPen(s.secondary, 2));
    else p.setPen(selected_ ? Qt::NoPen : QPen(theme.components.chipSide, 1));
    p.setBrush(selected_ ? s.secondary : Qt::transparent);
    p.drawRoundedRect(box, 8, 8);
    const QColor ink = selected_ ? s.onSecondary : s.onSurface;
    p.setPen(ink);
    int x = padding;
    const QString lead = leadingText();
    if (!lead.isEmpty()) {
        // The check uses the chip's own font, as the font given for the glyph may be an icon font
        // without it. Either is set to 18 pixels to fit its box.
        QFont f = selectable_ && selected_ ? font() : glyphFont_;
        f.setPixelSize(18);
        p.setFont(f);
        p.drawText(QRectF(x, 0, 18, chipHeight), Qt::AlignCenter, lead);
        x += 18 + gap;
    }
    p.setFont(font());
    p.drawText(QRectF(x, 0, width() - x - padding, chipHeight), Qt::AlignVCenter | Qt::AlignLeft, label_);
}

}  // namespace velto
