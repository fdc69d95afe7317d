/*
 * Shows a running recording and turns a button press into a single finish. The microphone's level
 * goes to the meter, which fades its bars by the clock, while live words go to the label as they
 * come and to screen readers at a slower pace. A one-second timer rewrites the time from the start
 * timestamp. Every button ends in finishWith, which lets only the first choice through to the
 * callback; Discard asks first. The bar does not stop the recording itself, it only reports the
 * choice.
 */
#include "chat_advanced/src/voice_notes/ui/voice_note_bar.h"

#include "sound_recorder/src/mic_recording.h"
#include "sound_recorder/src/ui/live_words.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/velto_icons.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velto {

QString sendOrAttachTip() { return QStringLiteral("Send it, or attach it to your message"); }

// The pixmap is 44 wide for two 20 pixel icons with a gap of 4. A button using it needs an icon
// size of 44 by 20, or QIcon scales the pair down to the button's default size.
QIcon sendOrAttachIcons(const QColor& colour) {
    QPixmap both(44, 20);
    both.fill(Qt::transparent);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, VeltoIcons::pixmap(QStringLiteral("send"), 20, colour));
    painter.drawPixmap(24, 0, VeltoIcons::pixmap(QStringLiteral("attach_file"), 20, colour));
    return QIcon(both);
}

// Minutes are not folded into hours, so 3600 gives 60:00. A negative count, as when the clock
// stands before the start, shows 0:00.
QString voiceNoteClock(qint64 seconds) {
    seconds = std::max<qint64>(0, seconds);
    return QString::number(seconds / 60) + u':' + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

VoiceNoteMeter::VoiceNoteMeter(QWidget* parent) : QWidget(parent) {
    setFixedHeight(16);
    setMinimumWidth(bars * 4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The 45 decibels map evenly onto the 16 bars, about 2.8 each, rounded to the nearest: -22.5 gives
// 0.5 and lights 8, while -44 gives 0.36 of a bar and lights none.
int VoiceNoteMeter::litFor(double level) {
    const double fraction = std::clamp((level + 45.0) / 45.0, 0.0, 1.0);
    return int(std::lround(fraction * bars));
}

void VoiceNoteMeter::setLevel(double level) {
    const int lit = litFor(level);
    // A level that lights the same count leaves a running fade alone; restarting it on each report
    // would keep it from finishing.
    if (lit == lit_) return;
    // A fade under way starts again from where each bar is now.
    for (int i = 0; i < bars; ++i) from_[size_t(i)] = glow(i);
    // The new target and start may be set only after the loop above, because glow() works from the
    // old ones. A bar 75 ms into lighting stands at 0.5; if it must now go dark, it falls from 0.5
    // over a full 150 ms and does not jump.
    lit_ = lit;
    fadeStart_ = Clock::nowUtc();
    if (!Animations::enabled()) {
        // With start and target equal, glow() gives the target whatever time has passed, so the
        // next paint shows the end state.
        for (int i = 0; i < bars; ++i) from_[size_t(i)] = i < lit_ ? 1.0 : 0.0;
        frames_.cancel();
    } else if (!frames_.isActive()) {
        // One timer serves successive fades: a running one is kept, since each step reads
        // fadeStart_ afresh.
        frames_ = Timer::periodic(std::chrono::milliseconds(16), [this] { step(); }, this);
    }
    update();
}

// The glow is worked out from the time passed, not from counted frames, so late or dropped ticks
// do not stretch the fade. After 150 ms it stays at the target.
double VoiceNoteMeter::glow(int i) const {
    const double target = i < lit_ ? 1.0 : 0.0;
    const double from = from_[size_t(std::clamp(i, 0, bars - 1))];
    const double elapsed = double(Clock::nowUtc().micros() - fadeStart_.micros()) / 1000.0;
    const double done = std::clamp(elapsed / double(fade.count()), 0.0, 1.0);
    return from + (target - from) * done;
}

// The repaint is asked for before the end check, so the tick that finds the fade over still draws
// the final state. The bars are then settled on their targets and the timer stops until the lit
// count changes again.
void VoiceNoteMeter::step() {
    update();
    if (Clock::nowUtc().micros() - fadeStart_.micros() < fade.count() * 1000) return;
    for (int i = 0; i < bars; ++i) from_[size_t(i)] = i < lit_ ? 1.0 : 0.0;
    frames_.cancel();
}

void VoiceNoteMeter::paintEvent(QPaintEvent*) {
    const ColorScheme& s = Theme::of(this).scheme;
    const QColor muted = s.outlineVariant.value_or(s.outline.lighter(150));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double slot = double(width()) / bars;
    const double barWidth = std::max(2.0, slot * 0.6);
    for (int i = 0; i < bars; ++i) {
        // Bars grow from 4.75 pixels for the first to 16 for the last, which just fills the fixed
        // height.
        const double high = 4.0 + 12.0 * (i + 1) / bars;
        const QRectF bar(i * slot + (slot - barWidth) / 2, (height() - high) / 2, barWidth, high);
        // The lit colour is laid over the muted one as far as the bar is lit.
        const double on = glow(i);
        painter.setOpacity(1.0);
        painter.setBrush(muted);
        if (on < 1.0) painter.drawRoundedRect(bar, 1.5, 1.5);
        painter.setOpacity(on);
        painter.setBrush(s.primary);
        if (on > 0.0) painter.drawRoundedRect(bar, 1.5, 1.5);
    }
}

VoiceNoteBar::VoiceNoteBar(std::shared_ptr<MicRecording> mic, Timestamp startedAt, Finish finish, QWidget* parent,
                           ValueNotifier<QString>* liveWords)
    : QWidget(parent), mic_(std::move(mic)), startedAt_(startedAt), finish_(std::move(finish)), liveWords_(liveWords) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.s, theme.metrics.spacing.m,
                               theme.metrics.spacing.s);
    column->setSpacing(theme.metrics.spacing.s);

    row_ = new QWidget(this);
    QHBoxLayout* row = flushRow(row_, theme.metrics.spacing.s);
    auto* dot = new QWidget(row_);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(s.error.name()));
    row->addWidget(dot);
    time_ = new QLabel(row_);
    theme.text.titleMedium.withColour(s.onSurface).applyTo(time_);
    row->addWidget(time_);
    meter_ = new VoiceNoteMeter(row_);
    row->addWidget(meter_, 1);
    column->addWidget(row_);
    // Its own live region, read politely and not as often as the words change.
    words_ = new LiveWords(Qt::AlignLeft, this);
    words_->setAccessibleDescription(QStringLiteral("live"));
    column->addWidget(words_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(theme.metrics.spacing.s);
    auto* discard = new QPushButton(VeltoIcons::pixmap(QStringLiteral("delete"), 18, s.primary), QStringLiteral("Discard"), this);
    discard->setFlat(true);
    theme.text.labelLarge.withColour(s.primary).applyTo(discard);
    // Three equal buttons fit a narrow window only with less padding than the kit's buttons have.
    auto* review = new QPushButton(VeltoIcons::pixmap(QStringLiteral("stop_circle"), 18, s.primary), QStringLiteral("Review"), this);
    theme.text.labelLarge.withColour(s.primary).applyTo(review);
    review->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 20px; min-height: 40px; padding: 0 %2px; }")
                              .arg(s.outline.name())
                              .arg(theme.metrics.spacing.s));
    auto* send = new QPushButton(this);
    send->setIcon(sendOrAttachIcons(s.onPrimary));
    send->setIconSize(QSize(44, 20));
    send->setToolTip(sendOrAttachTip());
    send->setAccessibleName(sendOrAttachTip());
    send->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 20px; min-height: 40px; }")
                            .arg(s.primary.name()));
    for (QPushButton* button : {discard, review, send}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);

    connect(discard, &QPushButton::clicked, this, [this] {
        // asking_ keeps a second click from opening another question. It is cleared after the
        // answer, so a refused discard can be tried again.
        if (finished_ || asking_) return;
        asking_ = true;
        // The bar goes in as a parameter, not a capture: parameters live in the coroutine's frame,
        // while captures would be gone with the lambda once it suspends. The QPointer tells
        // whether the bar was destroyed while the question was up.
        startTask(QStringLiteral("voice note discard"), [](QPointer<VoiceNoteBar> bar) -> QCoro::Task<> {
            const bool yes = co_await veltoConfirm(bar, QStringLiteral("Discard this voice note?"),
                                                   {.words = QStringLiteral("The recording is thrown away."),
                                                    .confirmLabel = QStringLiteral("Discard"),
                                                    .destructive = true});
            if (!bar) co_return;
            bar->asking_ = false;
            if (yes) bar->finishWith(VoiceNoteFinish::discard);
        }(this));
    });
    connect(review, &QPushButton::clicked, this, [this] { finishWith(VoiceNoteFinish::check); });
    connect(send, &QPushButton::clicked, this, [this] { finishWith(VoiceNoteFinish::send); });
    connect(mic_.get(), &MicRecording::levelChanged, this, [this](double level) { meter_->setLevel(level); });
    // The signal brings only later changes, so the present level is read once here.
    meter_->setLevel(mic_->level());
    if (liveWords_) connect(liveWords_.data(), &Listenable::changed, this, &VoiceNoteBar::showWords);
    connect(mic_.get(), &MicRecording::liveChanged, this, &VoiceNoteBar::showWords);
    showWords();
    timer_ = Timer::periodic(std::chrono::seconds(1), [this] { redraw(); }, this);
    // Without this first call the time would stay empty until the timer's first tick.
    redraw();
}

// Whole seconds are cut, not rounded: 65.9 s after the start still reads 1:05. Late ticks cannot
// make the time drift, as nothing is added up.
QString VoiceNoteBar::clock() const {
    return voiceNoteClock((Clock::nowUtc().micros() - startedAt_.micros()) / 1'000'000);
}

// The flag is set before the callback runs, so a callback that leads back here cannot finish
// twice. It also settles a discard confirmed after another button was pressed. No member is used
// after the callback.
void VoiceNoteBar::finishWith(VoiceNoteFinish how) {
    if (finished_) return;
    finished_ = true;
    timer_.cancel();
    finish_(how);
}

// Words count only while their source exists and the microphone is live; otherwise the text is
// empty. The label changes at once, but speech is held to one announcement per wordsSpokenEvery.
// While one is waiting, further changes start no other timer, since speakWords reads the label
// when it fires and so speaks the newest words.
void VoiceNoteBar::showWords() {
    const QString heard = liveWords_ && mic_->live() ? liveWords_->value() : QString();
    if (words_->shown() == heard && words_->isVisible() == !heard.isEmpty()) return;
    words_->setWords(heard);
    if (heard.isEmpty() || wordsSpeaking_.isActive()) return;
    const qint64 since = Clock::nowUtc().micros() - wordsSpokenAt_.micros();
    const qint64 wait = std::chrono::microseconds(wordsSpokenEvery).count() - since;
    // Words that come 1 s after the last announcement wait 2,000,000 microseconds, so the timer
    // gets 2001 ms. The extra millisecond makes up for the division cutting off a fraction, which
    // could fire it too early.
    if (wait <= 0) speakWords();
    else wordsSpeaking_ = Timer::singleShot(std::chrono::milliseconds(wait / 1000 + 1), [this] { speakWords(); }, this);
}

// The accessible name must be set before the event is sent, because a screen reader asks for the
// name on hearing of the change.
void VoiceNoteBar::speakWords() {
    wordsSpokenAt_ = Clock::nowUtc();
    words_->setAccessibleName(words_->shown());
    QAccessibleEvent event(words_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void VoiceNoteBar::redraw() {
    const QString shown = clock();
    // Two ticks can fall within the same second; stopping here keeps the same time from being
    // announced twice.
    if (time_->text() == shown) return;
    time_->setText(shown);
    row_->setAccessibleName(QStringLiteral("Recording, ") + shown);
    QAccessibleEvent event(row_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace velto
