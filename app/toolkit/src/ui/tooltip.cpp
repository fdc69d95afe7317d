/*
 * An event filter on the element drives one timer: entering or pressing the element starts a wait
 * that ends in show(), while leaving it, hiding it or an early release calls the wait off. show()
 * gives the element's overlay an entry made of two callbacks, one that builds the bubble and one
 * that places it. entry_ keeps hold of that entry until hide() removes it. The callbacks capture a
 * guarded pointer to the element and not the tooltip itself.
 */
#include "toolkit/src/ui/tooltip.h"
#include "toolkit/src/overlay.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/rounded_surface.h"
#include "toolkit/src/widget_timer.h"
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>

namespace velto {

Tooltip* Tooltip::attach(QWidget* element, QString message) { return new Tooltip(element, std::move(message)); }

Tooltip::Tooltip(QWidget* element, QString message)
    : QObject(element), element_(element), message_(std::move(message)), wait_(new WidgetTimer(this)) {
    element_->installEventFilter(this);
    element_->setToolTip({});  // the kit's tooltip, not the platform's
}

// wait_ is a child of this object and is still alive here, because QObject deletes children after
// this body has run.
Tooltip::~Tooltip() { hide(); }

bool Tooltip::eventFilter(QObject* watched, QEvent* event) {
    if (watched != element_) return false;
    switch (event->type()) {
    case QEvent::Enter:
        wait_->startOnce(Theme::of(element_).components.tooltipWaitMs, [this] { show(); });
        break;
    // Both waits share one timer, so a press drops a hover wait still running and counts from the
    // press.
    case QEvent::MouseButtonPress:
        // A long press shows it too.
        wait_->startOnce(500, [this] { show(); });
        break;
    case QEvent::MouseButtonRelease:
        // A release before the bubble is up ends the wait, so a quick click shows nothing. A
        // bubble already up stays until the pointer leaves.
        if (!isShown()) wait_->cancel();
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        hide();
        break;
    default:
        break;
    }
    return false;
}

void Tooltip::show() {
    Overlay* overlay = Overlay::of(element_);
    // Without the last check a second call would overwrite entry_ and lose the handle that hide()
    // needs to remove the first bubble.
    if (!overlay || message_.isEmpty() || isShown()) return;
    QPointer<QWidget> element(element_);
    const QString message = message_;
    auto build = [element, message](QWidget* host) -> QWidget* {
        const ComponentDefaults& c = Theme::of(element ? element.data() : host).components;
        auto* surface = new RoundedSurface(c.tooltipBackground, c.tooltipRadius);
        auto* row = new QHBoxLayout(surface);
        row->setContentsMargins(c.tooltipPadding);
        auto* label = new QLabel(message, surface);
        label->setTextFormat(Qt::PlainText);  // messages may carry names that other members wrote
        const ColorScheme& s = Theme::of(host).scheme;
        c.tooltipText.withColour(s.inverseSurface ? s.onInverseSurface.value_or(s.surface) : s.surface).applyTo(label);
        row->addWidget(label);
        // The bubble may lie under the pointer. If it took the mouse, the element would get a
        // Leave, which hides the bubble again.
        surface->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (c.tooltipShadowBlur > 0) {
            auto* shadow = new QGraphicsDropShadowEffect(surface);
            shadow->setColor(c.tooltipShadow);
            shadow->setBlurRadius(c.tooltipShadowBlur);
            shadow->setOffset(0, 0);
            surface->setGraphicsEffect(shadow);
        }
        return surface;
    };
    auto place = [element](const QRect& area, QWidget* bubble) {
        const QSize size = bubble->sizeHint();
        if (!element) return QRect(QPoint(), size);
        const ComponentDefaults& c = Theme::of(element).components;
        const double offset = c.tooltipOffset;
        // Kept off the overlay's sides by the margin.
        const QRect room = area.adjusted(c.tooltipMargin.left(), 0, -c.tooltipMargin.right(), 0);
        const QRect target(element->mapTo(element->window(), QPoint(0, 0)), element->size());
        // Both positions go through the shared window, since neither widget need be an ancestor of
        // the other.
        const QPoint centre = bubble->parentWidget()->mapFrom(element->window(), target.center());
        int top = int(centre.y() - offset) - size.height();
        // The offset counts from the element's centre, not its edge. With the centre at 20, an
        // offset of 24 and a bubble 30 high, the top would be -34, above an area that starts at 0,
        // so the bubble goes below, at 44.
        if (top < area.top()) top = int(centre.y() + offset);
        // For a bubble wider than the room the inner qMax lifts the upper bound to the left edge,
        // so the bounds never cross and the bubble starts at the margin.
        const int left = qBound(room.left(), centre.x() - size.width() / 2, qMax(room.left(), room.right() - size.width()));
        return QRect(QPoint(left, top), size);
    };
    entry_ = std::make_shared<OverlayEntry>(build, place);
    overlay->insert(entry_);
}

void Tooltip::hide() {
    // Cancelled first, so that a wait still running cannot bring the bubble back after it was
    // hidden.
    wait_->cancel();
    if (entry_) entry_->remove();
    entry_.reset();
}

bool Tooltip::isShown() const { return entry_ && entry_->isMounted(); }

QWidget* Tooltip::bubble() const { return isShown() ? entry_->widget() : nullptr; }

}  // namespace velto
