#include "toolkit/src/navigator.h"
#include "toolkit/src/overlay.h"
#include <QPointer>
#include <algorithm>

namespace velto {

namespace {
QPointer<Navigator>& rootSlot() {
    static QPointer<Navigator> root;
    return root;
}

// The routes being built and shown just now: a page that closes itself while it is first shown
// (a picture that cannot be read closes the editor at once) is popped once its mount is over.
QList<const Route*>& mounting() {
    static QList<const Route*> routes;
    return routes;
}
}  // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent), overlay_(new Overlay(this)) {
    if (!rootSlot()) rootSlot() = this;
    overlay_->onTopBandChanged = [this] { layoutRoutes(); };
}

Navigator::~Navigator() {
    overlay_->onTopBandChanged = nullptr;
    // Waiting pushers learn that their routes are gone.
    while (!routes_.empty()) {
        auto route = takeTop(false);
        route->completion()->complete(Route::Result());
    }
    // Pages and what the overlay shows go now, while the navigator is whole, and not with its
    // QWidget base: one that lets go of it as it goes (stops observing it, asks for its route)
    // would reach members already destroyed.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QPointer<QWidget>& child : QList<QPointer<QWidget>>(children.begin(), children.end())) delete child.data();
}

Navigator* Navigator::root() { return rootSlot(); }

void Navigator::setRoot(Navigator* navigator) { rootSlot() = navigator; }

Navigator* Navigator::of(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<const Navigator*>(w)) return const_cast<Navigator*>(navigator);
    }
    return root();
}

QCoro::Task<std::optional<QVariant>> Navigator::push(std::unique_ptr<Route> route) {
    auto completion = route->completion();
    open(std::move(route));
    co_return co_await completion->wait();
}

Route* Navigator::open(std::unique_ptr<Route> route) {
    Route* previous = current();
    Route* raw = route.get();
    routes_.push_back(std::move(route));
    mount(raw);
    for (auto* observer : observers_) observer->didPush(raw, previous);
    return raw;
}

void Navigator::mount(Route* route) {
    mounting().append(route);
    route->navigator_ = this;
    route->active_ = true;
    route->widget_ = route->build(this);
    route->layout(pageArea());
    route->widget_->show();
    restack();
    route->shown();
    mounting().removeOne(route);
}

std::unique_ptr<Route> Navigator::takeTop(bool leaving) {
    auto route = std::move(routes_.back());
    routes_.pop_back();
    route->active_ = false;
    if (route->widget_) {
        if (leaving) route->leaving();
        route->widget_->hide();
        route->widget_->deleteLater();  // a pop often starts inside one of the page's own clicks
        route->widget_ = nullptr;
    }
    return route;
}

bool Navigator::pop(std::optional<QVariant> value) {
    if (!canPop()) return false;
    return popRoute(current(), std::move(value));
}

bool Navigator::popRoute(Route* route, std::optional<QVariant> value) {
    auto it = std::find_if(routes_.begin(), routes_.end(), [&](auto& r) { return r.get() == route; });
    if (it == routes_.end()) return false;
    if (mounting().contains(route)) {
        QMetaObject::invokeMethod(
            this, [this, route, value = std::move(value)] { popRoute(route, value); }, Qt::QueuedConnection);
        return true;
    }
    bool wasTop = route == current();
    std::unique_ptr<Route> taken;
    if (wasTop) {
        taken = takeTop();
    } else {
        std::rotate(it, it + 1, routes_.end());  // move it to the top, then take it
        taken = takeTop();
    }
    restack();
    Route* below = current();
    for (auto* observer : observers_) {
        if (wasTop) observer->didPop(taken.get(), below, value);
        else observer->didRemove(taken.get(), below);
    }
    // Resuming the pusher comes last: it may push or pop again straight away.
    taken->completion()->complete(std::move(value));
    taken.reset();
    return true;
}

bool Navigator::maybePop(std::optional<QVariant> value) {
    Route* top = current();
    if (!top) return false;
    if (top->backAction_) {
        // A copy: the action may close the route that holds it.
        const std::function<void()> action = top->backAction_;
        action();
        return true;
    }
    if (top->refusesBack() || !canPop()) return false;
    return pop(std::move(value));
}

bool Navigator::back(const QWidget* inside) {
    Navigator* navigator = of(inside);
    Route* route = navigator ? navigator->routeOf(inside) : nullptr;
    return route && route == navigator->current() && navigator->maybePop();
}

bool Navigator::isBackKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Back || (event->key() == Qt::Key_Left && (event->modifiers() & Qt::AltModifier));
}

bool Navigator::close(const QWidget* inside, std::optional<QVariant> value) {
    Navigator* navigator = of(inside);
    Route* route = navigator ? navigator->routeOf(inside) : nullptr;
    return route && navigator->popRoute(route, std::move(value));
}

void Navigator::popUntilFirst() {
    while (canPop()) pop();
}

void Navigator::replaceTop(std::unique_ptr<Route> route) {
    if (routes_.empty()) {
        open(std::move(route));
        return;
    }
    auto old = takeTop();
    Route* raw = route.get();
    routes_.push_back(std::move(route));
    mount(raw);
    for (auto* observer : observers_) observer->didReplace(raw, old.get());
    old->completion()->complete(Route::Result());
}

Route* Navigator::routeOf(const QWidget* widget) const {
    for (const QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        for (auto& route : routes_) {
            if (route->widget() == w) return route.get();
        }
    }
    return nullptr;
}

void Navigator::addObserver(NavigatorObserver* observer) { observers_.push_back(observer); }

void Navigator::removeObserver(NavigatorObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Navigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The overlay first: a banner holding the top band may change its height with the width.
    overlay_->restack();
    layoutRoutes();
}

QRect Navigator::pageArea() const { return rect().adjusted(0, std::min(overlay_->topBand(), height()), 0, 0); }

void Navigator::layoutRoutes() {
    for (auto& route : routes_) route->layout(pageArea());
}

void Navigator::restack() {
    // Only the top page and the modal routes above it are visible.
    bool covered = false;
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
        Route* route = it->get();
        if (!route->widget_) continue;
        route->widget_->setVisible(!covered);
        if (!route->isModal()) covered = true;
    }
    for (auto& route : routes_) {
        if (route->widget_) route->widget_->raise();
    }
    overlay_->restack();
}

}  // namespace velto
