/*
 * Paints the seconds left as a large number over whatever lies beneath, and turns the whole widget
 * into a cancel button when it was given a callback. Whether onCancel_ is set decides the focus,
 * the cursor, the accessible description, the hint under the disc and the two input handlers. The
 * overlay runs no timer: its number moves only when setSeconds is called, which renews the
 * accessible texts and asks for a repaint.
 */
#include "camera/src/ui/countdown_overlay.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {

constexpr double kDisc = 160;
constexpr double kNumberSize = 120;
constexpr double kDiscShade = 0.54;
constexpr double kHintShade = 0.87;
constexpr double kHintRadius = 12;
constexpr int kShadowBlur = 8;
constexpr double kShadowShade = 0.5;

QColor shaded(double alpha) {
    QColor colour = FixedRoles::media.background;
    colour.setAlphaF(alpha);
    return colour;
}

}  // namespace

CountdownOverlay::CountdownOverlay(int seconds, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), seconds_(seconds), onCancel_(std::move(onCancel)) {
    setObjectName("countdownOverlay");
    // Tests the member, because the parameter was moved from in the initialiser list. With no
    // callback the widget is left out of mouse handling, so clicks reach what lies beneath it.
    if (onCancel_) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    } else {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    describe();
}

void CountdownOverlay::setSeconds(int seconds) {
    if (seconds == seconds_) return;
    seconds_ = seconds;
    describe();
    update();
    // Sent after describe(), so a screen reader that responds by reading the name finds the new
    // number.
    QAccessibleValueChangeEvent changed(this, seconds_);
    QAccessible::updateAccessibility(&changed);
}

void CountdownOverlay::describe() {
    setAccessibleName(QStringLiteral("Recording starts in %1").arg(seconds_));
    setAccessibleDescription(onCancel_ ? QStringLiteral("Tap to stop the countdown") : QString());
}

void CountdownOverlay::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QRectF disc(centre - QPointF(kDisc / 2, kDisc / 2), QSizeF(kDisc, kDisc));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shaded(kDiscShade));
    painter.drawEllipse(disc);

    QFont number = theme.text.displayLarge.withWeight(QFont::Bold).font();
    number.setPixelSize(int(kNumberSize));
    QPainterPath digits;
    const QString text = QString::number(seconds_);
    const QFontMetricsF metrics(number);
    // Centred by the ink of the digits, not by the line height: tightBoundingRect is relative to
    // the baseline origin, so subtracting its centre puts the middle of the glyphs on the middle
    // of the disc.
    const QRectF bounds = metrics.tightBoundingRect(text);
    digits.addText(centre - bounds.center(), number, text);
    // A soft black shadow: the digits drawn a few times, spread and faint, under the white ones.
    for (int spread = kShadowBlur; spread > 0; spread -= 2) {
        // Spreads of 8, 6, 4 and 2 at an alpha of 0.5 / 8 * 2 = 0.125 each; next to the outline
        // the four strokes overlap to about 0.41, and fewer of them reach further out.
        painter.setPen(QPen(shaded(kShadowShade / kShadowBlur * 2), spread, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(digits);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(FixedRoles::media.ink);
    painter.drawPath(digits);

    if (!onCancel_) return;
    const QString hint = QStringLiteral("Tap to stop the countdown");
    const QFont font = theme.text.bodyMedium.fontFor(this);
    const QFontMetricsF hintMetrics(font);
    const int padV = theme.metrics.spacing.s;
    const int padH = theme.metrics.spacing.m;
    const QSizeF box(hintMetrics.horizontalAdvance(hint) + 2 * padH, hintMetrics.height() + 2 * padV);
    const QRectF hintBox(QPointF(centre.x() - box.width() / 2, disc.bottom() + theme.metrics.spacing.m), box);
    painter.setBrush(shaded(kHintShade));
    painter.drawRoundedRect(hintBox, kHintRadius, kHintRadius);
    painter.setFont(font);
    painter.setPen(FixedRoles::media.ink);
    painter.drawText(hintBox, Qt::AlignCenter, hint);
}

void CountdownOverlay::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the overlay before the release does not cancel.
    if (onCancel_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        onCancel_();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CountdownOverlay::keyPressEvent(QKeyEvent* event) {
    if (onCancel_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        onCancel_();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace velto
