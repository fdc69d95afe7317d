/*
 * Shows a timestamp in words that go out of date. The constructor, setUpdatedAt(), showEvent() and
 * the timer's ticks each call renew(), the one place that words the stored time.
 */
#include "ui/src/controls/live_updated_text.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/widget_timer.h"
#include "words/src/velto_when.h"

namespace velto {

LiveUpdatedText::LiveUpdatedText(Timestamp updatedAt, std::optional<TextStyle> style, QWidget* parent)
    : QLabel(parent), updatedAt_(updatedAt), timer_(new WidgetTimer(this)) {
    setTextFormat(Qt::PlainText);
    style.value_or(Theme::of(parent).text.bodyMedium).applyTo(this);
    renew();
}

void LiveUpdatedText::setUpdatedAt(Timestamp updatedAt) {
    updatedAt_ = updatedAt;
    renew();
}

void LiveUpdatedText::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    // The timer is cancelled while hidden, so the words may be old; waiting for the first tick
    // would show them for 5 seconds.
    renew();
    timer_->startPeriodic(kRenewEveryMs, [this] {
        if (isVisible()) renew();
    });
}

void LiveUpdatedText::hideEvent(QHideEvent* event) {
    timer_->cancel();
    QLabel::hideEvent(event);
}

void LiveUpdatedText::renew() { setText(velto_when::liveUpdatedWords(updatedAt_)); }

}  // namespace velto
