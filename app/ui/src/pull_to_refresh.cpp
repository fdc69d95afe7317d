/*
 * Turns a downward pull at the top of a list, or F5, into a refresh with a spinning disc over the
 * content. PullToRefresh is itself the scroll area, while PullToRefreshOver wraps any content and
 * listens to the parts handed to watch. In both, drags and wheel steps feed setPull, place draws
 * the disc from the current pull, and release compares the pull with the threshold and may call
 * refresh. While refreshing_ is set no new pull or refresh starts, and the end of the task clears
 * it and emits refreshed.
 */
#include "ui/src/pull_to_refresh.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/vertical_pager.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit/src/ui/fill_painter.h"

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
    // The owner gives the disc equal width and height, so the ellipse comes out as a circle.
    // Schemes without a raised surface colour fall back to the plain surface.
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

// Qt offers objects of every kind to an installed factory, so it must return null for all but the
// marked spinner and leave the rest to other factories.
QAccessibleInterface* refreshIndicatorAccessible(const QString&, QObject* object) {
    if (!object->isWidgetType() || !object->property(kRefreshIndicator).toBool()) return nullptr;
    return new RefreshIndicatorAccessible(static_cast<QWidget*>(object));
}

BusySpinner* refreshIndicator(QWidget* disc, const Theme& theme) {
    // The static local installs the factory once per process, however many lists are made; the
    // comma expression only gives the variable a value.
    static const bool installed = (QAccessible::installFactory(refreshIndicatorAccessible), true);
    Q_UNUSED(installed);
    auto* indicator = new BusySpinner(PullToRefresh::indicatorSize, PullToRefresh::strokeWidth, theme.scheme.primary, disc);
    // The mark goes on before the name, because naming a widget notifies accessibility and Qt
    // keeps the interface it creates at that moment.
    indicator->setProperty(kRefreshIndicator, true);
    // The disc is the spinner's size plus this spacing on both sides, so the offset centres the
    // spinner.
    indicator->move(theme.metrics.spacing.s, theme.metrics.spacing.s);
    indicator->setAccessibleName(QStringLiteral("Refreshing"));
    return indicator;
}

}  // namespace

PullToRefresh::PullToRefresh(QWidget* content, Refresh refresh, QWidget* parent)
    : QScrollArea(parent), refresh_(std::move(refresh)) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // Presses and drags that the content does not take arrive at the viewport, where eventFilter
    // follows them.
    viewport()->installEventFilter(this);

    const Theme& theme = Theme::of(this);
    const int disc = indicatorSize + 2 * theme.metrics.spacing.s;
    // A child of the scroll area rather than of the content, so the disc stays in place while the
    // list scrolls beneath it.
    disc_ = new IndicatorDisc(this);
    disc_->setFixedSize(disc, disc);
    indicator_ = refreshIndicator(disc_, theme);
    disc_->hide();
    // F5 wherever the focus is inside the list.
    auto* key = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // Keeps the key to this list, so F5 pressed elsewhere in the window does not refresh it.
    key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(key, &QShortcut::activated, this, &PullToRefresh::refresh);
}

bool PullToRefresh::atTop() const { return verticalScrollBar()->value() <= verticalScrollBar()->minimum(); }

void PullToRefresh::refresh() {
    // Repeated F5 presses during a refresh are dropped, and a list given no refresh function stays
    // idle.
    if (refreshing_ || !refresh_) return;
    refreshing_ = true;
    // With the pull at zero, the disc disappears as soon as refreshing_ is cleared; a leftover
    // pull would keep it on screen.
    pull_ = 0;
    place();
    startOwnedTask(this, QStringLiteral("refresh"), [this]() -> QCoro::Task<> {
        // A failed refresh still stops the indicator; a list that went stops nothing.
        struct Done {
            QPointer<PullToRefresh> list;
            ~Done() {
                if (!list) return;
                // Cleared before the signal goes out, so a slot on refreshed sees the disc already
                // hidden and may start another refresh.
                list->refreshing_ = false;
                list->place();
                emit list->refreshed();
            }
        } done{this};
        // Declared after done and so destroyed before it: the refresh's own task is gone by the
        // time refreshed is emitted.
        auto running = guarded(this, refresh_());
        co_await running;
    });
}

void PullToRefresh::setPull(double pull) {
    // Dragging back above the starting point counts as no pull, never as a negative one.
    pull_ = std::max(0.0, pull);
    place();
}

void PullToRefresh::release() {
    // Read before setPull clears the pull. Drags are stored divided by resistance, so multiplying
    // gives back the distance the pointer moved: with a resistance of 2, a drag of 100 is kept as
    // 50 and compared as 100.
    const bool far = pull_ * resistance >= VerticalPager::kPullToRefresh;
    setPull(0);
    if (far) refresh();
}

void PullToRefresh::place() {
    // During a refresh the disc rests where a pull that just reaches the threshold would put it,
    // whether the refresh came from a drag, the wheel or F5.
    const int shownPull = refreshing_ ? VerticalPager::kPullToRefresh / int(resistance) : int(pull_);
    disc_->setVisible(refreshing_ || pull_ > 0);
    // The pull sets the disc's centre, not its top edge. A disc 40 high at a pull of 30 has its
    // top at 10, and at a pull of 5 its top is at -15, so it slides in from above.
    disc_->move((width() - disc_->width()) / 2, shownPull - disc_->height() / 2);
    disc_->raise();
}

// Watches without consuming: each event still goes on to the base class, so ordinary handling
// continues during a pull.
bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    if (watched != viewport()) return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A drag counts only if it starts with the list at its top; a press further down
            // leaves dragFrom_ empty, and the moves that follow are ignored.
            if (mouse->button() == Qt::LeftButton && atTop() && !refreshing_) dragFrom_ = mouse->position().y();
            break;
        }
        case QEvent::MouseMove:
            if (dragFrom_ && atTop())
                setPull((static_cast<QMouseEvent*>(event)->position().y() - *dragFrom_) / resistance);
            break;
        case QEvent::MouseButtonRelease:
            if (dragFrom_) {
                dragFrom_.reset();
                release();
            }
            break;
        default: break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void PullToRefresh::wheelEvent(QWheelEvent* event) {
    // Touchpads may report exact pixels, which are preferred; otherwise the angle is used, where
    // one notch of a common mouse wheel is 120. Positive values mean scrolling up.
    const double up = !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y();
    // Scrolling down with no pull under way is plain scrolling. Once a pull has begun, a downward
    // step is kept here and makes the pull smaller.
    if (refreshing_ || !atTop() || (up <= 0 && pull_ <= 0)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    setPull(pull_ + up / wheelResistance);
    // A wheel has no button to let go, so crossing the threshold releases at once.
    if (pull_ * resistance >= VerticalPager::kPullToRefresh) {
        release();
        return;
    }
    // Found by name, so that successive wheel steps share one timer. If it fires after a refresh
    // has begun it does no harm: the pull is already 0 and refreshing_ keeps the disc shown.
    auto* settle = findChild<WidgetTimer*>(QStringLiteral("wheelSettle"), Qt::FindDirectChildrenOnly);
    if (!settle) {
        settle = new WidgetTimer(this);
        settle->setObjectName(QStringLiteral("wheelSettle"));
    }
    settle->startOnce(kWheelSettleMs, [this] { setPull(0); });
}

void PullToRefresh::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // The disc is in no layout, so its centring has to follow each change of width.
    place();
}

PullToRefreshOver::PullToRefreshOver(QWidget* content, Refresh refresh, QWidget* parent)
    : QWidget(parent), refresh_(std::move(refresh)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    // The content sits in a plain layout and no filter is set on it here; until watch is called
    // for a part, only F5 refreshes.
    layout->addWidget(content);
    const Theme& theme = Theme::of(this);
    const int disc = PullToRefresh::indicatorSize + 2 * theme.metrics.spacing.s;
    disc_ = new IndicatorDisc(this);
    disc_->setFixedSize(disc, disc);
    indicator_ = refreshIndicator(disc_, theme);
    disc_->hide();
    settle_ = new WidgetTimer(this);
    // F5 wherever the focus is inside.
    auto* key = new QShortcut(QKeySequence(Qt::Key_F5), this);
    key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(key, &QShortcut::activated, this, &PullToRefreshOver::refresh);
}

// A scroll area is watched through its viewport, which is also the object atTop expects to be
// asked about. Watching a part twice is harmless, as Qt keeps a single entry per filter.
void PullToRefreshOver::watch(QWidget* part) {
    auto* scrolling = qobject_cast<QAbstractScrollArea*>(part);
    (scrolling ? scrolling->viewport() : part)->installEventFilter(this);
}

bool PullToRefreshOver::atTop(QObject* part) const {
    const auto* widget = qobject_cast<QWidget*>(part);
    const auto* scrolling = widget ? qobject_cast<QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
    // A part that is not the viewport of a scroll area has no scroll position, so it always counts
    // as being at the top.
    if (!scrolling || scrolling->viewport() != widget) return true;
    const QScrollBar* bar = scrolling->verticalScrollBar();
    return bar->value() <= bar->minimum();
}

void PullToRefreshOver::refresh() {
    if (refreshing_ || !refresh_) return;
    refreshing_ = true;
    // As in PullToRefresh, the pull is dropped first so that nothing keeps the disc up once the
    // task ends.
    pull_ = 0;
    place();
    startOwnedTask(this, QStringLiteral("refresh"), [this]() -> QCoro::Task<> {
        // A failed refresh still stops the indicator; a page that went stops nothing.
        struct Done {
            QPointer<PullToRefreshOver> over;
            ~Done() {
                if (!over) return;
                over->refreshing_ = false;
                over->place();
                emit over->refreshed();
            }
        } done{this};
        auto running = guarded(this, refresh_());
        co_await running;
    });
}

void PullToRefreshOver::setPull(double pull) {
    pull_ = std::max(0.0, pull);
    place();
}

void PullToRefreshOver::release() {
    const bool far = pull_ * PullToRefresh::resistance >= VerticalPager::kPullToRefresh;
    setPull(0);
    if (far) refresh();
}

void PullToRefreshOver::place() {
    const int shownPull =
        refreshing_ ? VerticalPager::kPullToRefresh / int(PullToRefresh::resistance) : int(pull_);
    disc_->setVisible(refreshing_ || pull_ > 0);
    disc_->move((width() - disc_->width()) / 2, shownPull - disc_->height() / 2);
    disc_->raise();
}

bool PullToRefreshOver::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // One dragFrom_ serves all watched parts. That works because Qt sends the moves and
            // the release to the widget that was pressed, so the positions share one coordinate
            // system.
            if (mouse->button() == Qt::LeftButton && atTop(watched) && !refreshing_) dragFrom_ = mouse->position().y();
            break;
        }
        case QEvent::MouseMove:
            if (dragFrom_ && atTop(watched))
                setPull((static_cast<QMouseEvent*>(event)->position().y() - *dragFrom_) / PullToRefresh::resistance);
            break;
        case QEvent::MouseButtonRelease:
            if (dragFrom_) {
                dragFrom_.reset();
                release();
            }
            break;
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const double up = !wheel->pixelDelta().isNull() ? wheel->pixelDelta().y() : wheel->angleDelta().y();
            // Leaving the switch hands the step on to the part, which then scrolls as usual.
            if (refreshing_ || !atTop(watched) || (up <= 0 && pull_ <= 0)) break;
            wheel->accept();
            setPull(pull_ + up / PullToRefresh::wheelResistance);
            if (pull_ * PullToRefresh::resistance >= VerticalPager::kPullToRefresh) {
                release();
                // Returning true keeps the step from the part, so the list does not scroll while
                // the pull grows. Leaving here also skips the settle timer, which a started
                // refresh does not need.
                return true;
            }
            settle_->startOnce(kWheelSettleMs, [this] { setPull(0); });
            return true;
        }
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void PullToRefreshOver::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

}  // namespace velto
