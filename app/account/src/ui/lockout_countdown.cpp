/*
 * Turns a refused log-in into an end time and counts down to it. A form passes the error to
 * lockedOutUntil and the result to LockoutSlot, which holds at most one current LockoutCountdown.
 * That row rewrites its text from the clock every second and runs its callback once the end is
 * reached.
 */
#include "account/src/ui/lockout_countdown.h"

#include "api_client/src/api_exception.h"
#include "platform/src/json.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/velto_icons.h"
#include "toolkit/src/ui/flush_layouts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {
constexpr qint64 kMicrosPerSecond = 1000000;
constexpr qint64 kDefaultLockoutSeconds = 60;
}  // namespace

std::optional<Timestamp> lockedOutUntil(const std::exception& error) {
    const auto* refusal = dynamic_cast<const ApiException*>(&error);
    if (!refusal || refusal->status != 429 || !json::flag(refusal->data, "lockedOut")) return std::nullopt;
    qint64 seconds = kDefaultLockoutSeconds;
    // The body's own figure wins, then the retryAfter of the exception, then 60 seconds. A refusal
    // with 90 in the body and 30 in retryAfter therefore ends 90 seconds from now, by this
    // device's clock.
    if (auto given = json::integer(refusal->data, "retryAfterSeconds")) {
        seconds = *given;
    } else if (refusal->retryAfter) {
        seconds = refusal->retryAfter->count();
    }
    return Clock::nowUtc().plusSeconds(seconds);
}

std::optional<Timestamp> lockedOutUntil(std::exception_ptr error) {
    try {
        // Rethrowing is the way to look inside an exception_ptr. A null pointer skips it, and a
        // thrown value that is no std::exception is swallowed below; both give no lockout.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return lockedOutUntil(failure);
    } catch (...) {
    }
    return std::nullopt;
}

QString lockoutText(Timestamp until, Timestamp now) {
    const qint64 left = until.micros() - now.micros();
    // Whole seconds taken up: 0.4 s left still reads "1 second".
    const qint64 seconds = left <= 0 ? 0 : (left + kMicrosPerSecond - 1) / kMicrosPerSecond;
    if (seconds < 1) return QStringLiteral("You can try again now.");
    const QString prefix = QStringLiteral("Too many wrong tries. Try again in ");
    // Minutes are rounded up too, so the text never promises too early a time: 61 seconds give (61
    // + 59) / 60 = 2 minutes, 60 give 1 minute, and 59 are still shown as seconds.
    if (seconds >= 60) {
        const qint64 minutes = (seconds + 59) / 60;
        return prefix + (minutes == 1 ? QStringLiteral("1 minute") : QString::number(minutes) + " minutes") + ".";
    }
    return prefix + (seconds == 1 ? QStringLiteral("1 second") : QString::number(seconds) + " seconds") + ".";
}

LockoutCountdown::LockoutCountdown(Timestamp until, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), until_(until), onDone_(std::move(onDone)), timer_(new WidgetTimer(this)) {
    const Theme& theme = Theme::of(parent);
    QHBoxLayout* row = flushRow(this, theme.metrics.spacing.s);
    row->addWidget(new VeltoIcon("timer", 22, theme.scheme.error, this), 0, Qt::AlignVCenter);
    label_ = new QLabel(lockoutText(until_, Clock::nowUtc()), this);
    label_->setObjectName("lockoutText");
    label_->setWordWrap(true);
    theme.text.bodyMedium.withWeight(700).withColour(theme.scheme.error).applyTo(label_);
    row->addWidget(label_, 1);
}

QString LockoutCountdown::text() const { return label_->text(); }

void LockoutCountdown::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // onDone_ also marks a row that is still counting. tick empties it at the end, so showing a
    // finished row again starts no timer.
    if (!timer_->isActive() && onDone_) timer_->startPeriodic(1000, [this] { tick(); });
}

void LockoutCountdown::tick() {
    const Timestamp now = Clock::nowUtc();
    label_->setText(lockoutText(until_, now));
    // The end itself counts as over, which matches the text set just above: with no time left it
    // already says to try again.
    if (now < until_) return;
    timer_->cancel();
    // Called once: the row is done after this, and the page usually removes it in the call.
    auto done = std::exchange(onDone_, nullptr);
    if (done) done();
}

LockoutSlot::LockoutSlot(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    hide();
}

void LockoutSlot::showUntil(std::optional<Timestamp> until, std::function<void()> onDone) {
    // A call with the same end keeps the running row. Otherwise the old one is hidden at once, as
    // deleteLater only takes effect back in the event loop, and row_ is emptied so that a new row
    // can be built below.
    if (row_ && (!until || row_->until() != *until)) {
        row_->hide();
        row_->deleteLater();
        row_ = nullptr;
    }
    setVisible(until.has_value());
    // When the row is kept, the onDone of this call is dropped and the first one stays in force.
    if (!until || row_) return;
    row_ = new LockoutCountdown(*until, std::move(onDone), this);
    layout()->addWidget(row_);
}

}  // namespace velto
