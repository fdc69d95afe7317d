/*
 * Turns a drag or wheel turn at the top of a list into a refresh. PullToRefresh and
 * PullToRefreshOver only collect events and say whether the list rests at its top; RefreshPull
 * holds the state and the disc for both. Mouse and wheel feed setPull(), which moves the disc, and
 * release() decides whether the pull was long enough to call refresh(). refresh() runs the task
 * under a flag that keeps a second one out, and emits refreshed when it ends.
 */
#include "ui/src/controls/pull_to_refresh.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/vertical_pager.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/owned_task.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QVBoxLayout>
#include <QShortcut>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace velto {

namespace {

// A wheel pull that stops short of a refresh springs back after this pause.
constexpr int kWheelSettleMs = 300;

// The round surface the indicator turns on, above the list's first rows.
class IndicatorDisc : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        FillPainter painter(this, theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface));
        painter.drawEllipse(QRectF(rect()));
    }
};

// The turning indicator is read out as a busy progress mark under its name.
constexpr const char* kRefreshIndicator = "veltoRefreshIndicator";

class RefreshIndicatorAccessible : public QAccessibleWidget {
public:
    explicit RefreshIndicatorAccessible(QWidget* indicator) : QAccessibleWidget(indicator, QAccessible::Animation) {}
    QAccessible::State state() const override {
        QAccessible::State said = QAccessibleWidget::state();
        said.busy = true;
        return said;
    }
};

// Qt asks this for objects of every kind. Returning null leaves the others to the usual
// interfaces; only a widget carrying the property gets the busy one.
QAccessibleInterface* refreshIndicatorAccessible(const QString&, QObject* object) {
    if (!object->isWidgetType() || !object->property(kRefreshIndicator).toBool()) return nullptr;
    return new RefreshIndicatorAccessible(static_cast<QWidget*>(object));
}

BusySpinner* refreshIndicator(QWidget* disc, const Theme& theme) {
    // A function-local static is set up once, so the factory is installed once however many
    // indicators are made.
    static const bool installed = (QAccessible::installFactory(refreshIndicatorAccessible), true);
    Q_UNUSED(installed);
    auto* indicator = new BusySpinner(PullToRefresh::indicatorSize, PullToRefresh::strokeWidth, theme.scheme.primary, disc);
    // The factory reads this mark when an interface is made, so it is set before the indicator
    // gets its accessible name.
    indicator->setProperty(kRefreshIndicator, true);
    // The disc is the indicator's size plus this spacing on both sides, so the offset centres the
    // indicator.
    indicator->move(theme.metrics.spacing.s, theme.metrics.spacing.s);
    indicator->setAccessibleName(QStringLiteral("Refreshing"));
    return indicator;
}

}  // namespace

PullToRefresh::PullToRefresh(QWidget* content, Refresh refresh, QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The mouse events arrive at the viewport, not at the scroll area, so they are read by a
    // filter there.
    viewport()->installEventFilter(this);
    pull_ = new RefreshPull(this, std::move(refresh));
    connect(pull_, &RefreshPull::refreshed, this, &PullToRefresh::refreshed);
}

bool PullToRefresh::isRefreshing() const { return pull_->isRefreshing(); }
double PullToRefresh::pulled() const { return pull_->pulled(); }
BusySpinner* PullToRefresh::indicator() const { return pull_->indicator(); }
void PullToRefresh::refresh() { pull_->refresh(); }

bool PullToRefresh::atTop() const { return verticalScrollBar()->value() <= verticalScrollBar()->minimum(); }

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    // The pull only looks on: the event goes its normal way afterwards, so content still gets its
    // clicks.
    if (watched == viewport()) pull_->mouse(event, atTop());
    return QScrollArea::eventFilter(watched, event);
}

void PullToRefresh::wheelEvent(QWheelEvent* event) {
    // A turn that the pull does not take scrolls the list as usual.
    if (!pull_->wheel(event, atTop())) QScrollArea::wheelEvent(event);
}

void PullToRefresh::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    pull_->place();
}

PullToRefreshOver::PullToRefreshOver(QWidget* content, Refresh refresh, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(content);
    pull_ = new RefreshPull(this, std::move(refresh));
    connect(pull_, &RefreshPull::refreshed, this, &PullToRefreshOver::refreshed);
}

void PullToRefreshOver::watch(QWidget* part) {
    auto* scrolling = qobject_cast<QAbstractScrollArea*>(part);
    (scrolling ? scrolling->viewport() : part)->installEventFilter(this);
}

bool PullToRefreshOver::isRefreshing() const { return pull_->isRefreshing(); }
double PullToRefreshOver::pulled() const { return pull_->pulled(); }
BusySpinner* PullToRefreshOver::indicator() const { return pull_->indicator(); }
void PullToRefreshOver::refresh() { pull_->refresh(); }

bool PullToRefreshOver::atTop(QObject* part) const {
    const auto* widget = qobject_cast<QWidget*>(part);
    const auto* scrolling = widget ? qobject_cast<QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
    // Only the viewport of a scroll area has a scroll position to ask about. A plain widget that
    // merely has a scroll area as parent counts as resting at its top.
    if (!scrolling || scrolling->viewport() != widget) return true;
    const QScrollBar* bar = scrolling->verticalScrollBar();
    return bar->value() <= bar->minimum();
}

bool PullToRefreshOver::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // Returning true keeps a wheel turn that went into the pull from also scrolling the
        // watched part. Mouse events are passed on in any case.
        if (pull_->wheel(static_cast<QWheelEvent*>(event), atTop(watched))) return true;
    } else {
        pull_->mouse(event, atTop(watched));
    }
    return QWidget::eventFilter(watched, event);
}

void PullToRefreshOver::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    pull_->place();
}

RefreshPull::RefreshPull(QWidget* host, PullToRefresh::Refresh refresh)
    : QObject(host), host_(host), refresh_(std::move(refresh)), settle_(new WidgetTimer(this)) {
    const Theme& theme = Theme::of(host);
    const int disc = PullToRefresh::indicatorSize + 2 * theme.metrics.spacing.s;
    disc_ = new IndicatorDisc(host);
    disc_->setFixedSize(disc, disc);
    indicator_ = refreshIndicator(disc_, theme);
    disc_->hide();
    // F5 wherever the focus is inside the host.
    auto* key = new QShortcut(QKeySequence(Qt::Key_F5), host);
    key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(key, &QShortcut::activated, this, &RefreshPull::refresh);
}

void RefreshPull::refresh() {
    // One guard for F5, drags, wheel and direct calls. With an empty refresh_ nothing starts, so
    // the disc is not left spinning.
    if (refreshing_ || !refresh_) return;
    refreshing_ = true;
    pull_ = 0;
    place();
    startOwnedTask(this, QStringLiteral("refresh"), [this]() -> QCoro::Task<> {
        // A failed refresh still stops the indicator; a list that went stops nothing.
        struct Done {
            QPointer<RefreshPull> pull;
            // Runs when the coroutine's locals are destroyed, so after a normal end and after an
            // exception alike. The QPointer is null if the RefreshPull was deleted meanwhile.
            ~Done() {
                if (!pull) return;
                // Cleared before the signal, so a slot on refreshed may start the next refresh at
                // once.
                pull->refreshing_ = false;
                pull->place();
                emit pull->refreshed();
            }
        } done{this};
        // Declared after done and therefore destroyed before it: the task is gone by the time
        // refreshed is emitted.
        auto running = guarded(this, refresh_());
        co_await running;
    });
}

void RefreshPull::setPull(double pull) {
    // Dragging above the starting point gives a negative distance, which counts as no pull.
    pull_ = std::max(0.0, pull);
    place();
}

void RefreshPull::release() {
    // pull_ is the damped distance, so it is multiplied back before comparing: a drag of 90 pixels
    // is stored as 30 and compared as 90. This must be read before setPull(0) wipes it.
    const bool far = pull_ * PullToRefresh::resistance >= VerticalPager::kPullToRefresh;
    setPull(0);
    if (far) refresh();
}

void RefreshPull::place() {
    // During a refresh the disc stays where a pull that just reaches the threshold would put it,
    // whatever pull_ says.
    const int shownPull =
        refreshing_ ? VerticalPager::kPullToRefresh / int(PullToRefresh::resistance) : int(pull_);
    disc_->setVisible(refreshing_ || pull_ > 0);
    // The pull is where the disc's centre lies: at a pull of 30 the centre is 30 pixels below the
    // host's top edge, and at small pulls the upper part is cut off.
    disc_->move((host_->width() - disc_->width()) / 2, shownPull - disc_->height() / 2);
    disc_->raise();
}

void RefreshPull::mouse(QEvent* event, bool atTop) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // dragFrom_ is set only here, so a drag that begins further down the list, or during a
            // refresh, never becomes a pull.
            if (mouse->button() == Qt::LeftButton && atTop && !refreshing_) dragFrom_ = mouse->position().y();
            break;
        }
        case QEvent::MouseMove:
            // The distance is always measured from the press, not from the last move, so moving
            // back up shrinks the pull again.
            if (dragFrom_ && atTop)
                setPull((static_cast<QMouseEvent*>(event)->position().y() - *dragFrom_) / PullToRefresh::resistance);
            break;
        case QEvent::MouseButtonRelease:
            if (dragFrom_) {
                dragFrom_.reset();
                release();
            }
            break;
        default: break;
    }
}

bool RefreshPull::wheel(QWheelEvent* event, bool atTop) {
    // Touchpads may report exact pixels, which are preferred; otherwise the angle is used, 120 for
    // one notch of a common wheel.
    const double up = !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y();
    // A downward turn is taken only while there is a pull to undo; otherwise it belongs to the
    // list.
    if (refreshing_ || !atTop || (up <= 0 && pull_ <= 0)) return false;
    event->accept();
    // One notch adds 120 / 6 = 20 to the pull, compared below as 20 * 3 = 60; a second makes it
    // 40, compared as 120.
    setPull(pull_ + up / PullToRefresh::wheelResistance);
    if (pull_ * PullToRefresh::resistance >= VerticalPager::kPullToRefresh) {
        release();
        return true;
    }
    // A wheel has no release event, so a pause stands in for it and drops the short pull.
    settle_->startOnce(kWheelSettleMs, [this] { setPull(0); });
    return true;
}

}  // namespace velto
