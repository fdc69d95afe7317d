/*
 * Draws one reaction as a chip and turns clicks, holds and keys into the callbacks in its parts.
 * showAgain replaces the parts and, when the count has risen, starts a float whose place, size and
 * opacity are worked out from the time passed at each repaint; the ticker only asks for repaints
 * and ends the run. sizeHint and chipRect measure the text in the same way and have to be changed
 * together.
 */
#include "chat_ui/src/page/reaction_chip.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/kit_accessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace velto {

namespace {

constexpr int touchSide = 48;
constexpr int floatAbove = 30;
constexpr int holdMs = 500;

}  // namespace

ReactionChip::ReactionChip(Parts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), ticker_(new WidgetTimer(this)), hold_(new WidgetTimer(this)) {
    // Without a tap action the chip takes no focus, so it is no stop for the Tab key. This is
    // settled here once; showAgain does not revisit it.
    setFocusPolicy(parts_.onTap ? Qt::StrongFocus : Qt::NoFocus);
    if (parts_.onTap) setCursor(Qt::PointingHandCursor);
    describe();
    // A tap action makes the chip a button for a screen reader.
    if (parts_.onTap) KitAccessible::markButton(this);
}

void ReactionChip::showAgain(Parts parts) {
    // The old count has to be read before the parts are replaced. An equal or lower count starts
    // no float, and a further rise during a float starts it over with the new number.
    const int before = parts_.count;
    parts_ = std::move(parts);
    if (parts_.count > before) {
        floatNumber_ = parts_.count;
        floatStartedMs_ = Clock::nowUtc().millis();
        floatRunning_ = true;
        ticker_->startPeriodic(16, [this] {
            // The end is checked before the repaint is asked for, so the last repaint finds
            // floatRunning_ false and draws the chip without the number.
            if (floatProgress() >= 1) {
                floatRunning_ = false;
                ticker_->cancel();
            }
            QWidget::update();
        });
    }
    describe();
    updateGeometry();
    QWidget::update();
}

int ReactionChip::floating() const {
    // The time is checked as well as the flag, since the flag is cleared only at the next tick. A
    // rise to 1 shows nothing, just as the chip itself shows no count below 2.
    return floatRunning_ && floatProgress() < 1 && floatNumber_ >= 2 ? floatNumber_ : 0;
}

double ReactionChip::floatProgress() const {
    if (!floatRunning_) return 0;
    // After 350 of the 700 ms this gives 0.5. The lower bound also holds it at 0 if the clock is
    // set back during the float.
    return qBound(0.0, double(Clock::nowUtc().millis() - floatStartedMs_) / floatMs, 1.0);
}

void ReactionChip::describe() {
    setAccessibleName(parts_.emoji + QLatin1Char(' ') + QString::number(parts_.count));
    setAccessibleDescription(parts_.onTap ? QStringLiteral("Tap to give one more") : QString());
    setToolTip(accessibleDescription());
}

QSize ReactionChip::sizeHint() const {
    const Theme& theme = Theme::of(this);
    const QFontMetrics label(theme.text.labelSmall.withWeight(800).fontFor(this));
    const QFontMetrics emoji(theme.text.bodyMedium.fontFor(this));
    const int width = qMax(emoji.horizontalAdvance(parts_.emoji), label.horizontalAdvance(QString::number(parts_.count))) + 16;
    const int height = emoji.height() + (parts_.count >= 2 ? label.height() : 0) + 4;
    // The chip gets a touch area of at least 48 by 48, and 15 pixels more on top as room for the
    // floating number.
    return QSize(qMax(touchSide, width), qMax(touchSide, height) + floatAbove / 2);
}

QRectF ReactionChip::chipRect() const {
    const Theme& theme = Theme::of(this);
    const QFontMetrics label(theme.text.labelSmall.withWeight(800).fontFor(this));
    const QFontMetrics emoji(theme.text.bodyMedium.fontFor(this));
    const double width = qMax(emoji.horizontalAdvance(parts_.emoji), label.horizontalAdvance(QString::number(parts_.count))) + 16;
    const double height = emoji.height() + (parts_.count >= 2 ? label.height() : 0) + 4;
    // The chip is centred in the height below that room. In a widget 63 high, a chip 30 high
    // starts at 15 + (63 - 15 - 30) / 2 = 24.
    const double top = floatAbove / 2 + (rect().height() - floatAbove / 2 - height) / 2;
    return QRectF((rect().width() - width) / 2, top, width, height);
}

void ReactionChip::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = chipRect();
    const QColor ink = parts_.mine ? s.primary : theme.mutedText();
    if (parts_.mine) {
        painter.setPen(QPen(s.primary, 1.5));
        painter.setBrush(s.primaryContainer.value_or(s.primary));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(s.surfaceContainerHigh.value_or(s.surface));
    }
    painter.drawRoundedRect(chip, 12, 12);
    if (hasFocus()) {
        painter.setPen(QPen(s.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(chip.adjusted(-2, -2, 2, 2), 13, 13);
    }

    const QFont labelFont = theme.text.labelSmall.withWeight(800).fontFor(this);
    const QFont emojiFont = theme.text.bodyMedium.fontFor(this);
    double y = chip.top() + 2;
    if (parts_.count >= 2) {
        painter.setFont(labelFont);
        painter.setPen(ink);
        const double h = QFontMetrics(labelFont).height();
        painter.drawText(QRectF(chip.left(), y, chip.width(), h), Qt::AlignCenter, QString::number(parts_.count));
        y += h;
    }
    painter.setFont(emojiFont);
    painter.setPen(s.onSurface);
    painter.drawText(QRectF(chip.left(), y, chip.width(), chip.bottom() - y - 2), Qt::AlignCenter, parts_.emoji);

    // The float is drawn last because the opacity, shift and scale stay set on the painter and
    // would change whatever followed. Halfway through, the number is half faded, 1.25 times its
    // size and centred 21 pixels above the chip.
    if (const int number = floating()) {
        const double t = floatProgress();
        painter.setOpacity(1 - t);
        QFont font = theme.text.labelSmall.withWeight(800).withSize(14).fontFor(this);
        painter.setFont(font);
        painter.setPen(s.primary);
        const QPointF centre(chip.center().x(), chip.top() - 6 - floatAbove * t);
        painter.translate(centre);
        painter.scale(1 + 0.5 * t, 1 + 0.5 * t);
        painter.drawText(QRectF(-20, -10, 40, 20), Qt::AlignCenter, QString::number(number));
    }
}

void ReactionChip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Each left press starts with the mark cleared; the hold sets it before calling onLongPress,
    // so the release that follows does not count as a tap too.
    held_ = false;
    if (parts_.onLongPress) {
        hold_->startOnce(holdMs, [this] {
            held_ = true;
            parts_.onLongPress();
        });
    }
}

void ReactionChip::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go before 500 ms stops the hold. A release outside the widget gives no tap, so a
    // press can be abandoned by moving away.
    hold_->cancel();
    if (event->button() == Qt::LeftButton && !held_ && parts_.onTap && rect().contains(event->position().toPoint()))
        parts_.onTap();
}

void ReactionChip::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && parts_.onTap) {
        parts_.onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace velto
