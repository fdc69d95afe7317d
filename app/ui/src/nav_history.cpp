/*
 * Keeps two stacks, newest last: places_ holds the home places behind the current one, ahead_ what
 * Forward can bring back. Closed pages enter ahead_ through didPop, and home places through
 * back(). The buttons ask canBack and canForward with their own widget as context, since the
 * answer depends on the route that widget sits in. Changes are told through notify(), which
 * gathers several into one signal.
 */
#include "ui/src/nav_history.h"

#include "toolkit/src/navigator.h"
#include "toolkit_core/src/deferred.h"
#include <typeinfo>

namespace velto {

NavHistory::~NavHistory() {
    if (observed_) observed_->removeObserver(this);
}

NavHistory& NavHistory::instance() {
    static auto* history = new NavHistory;  // lives as long as the process
    return *history;
}

Navigator* NavHistory::navigator() { return Navigator::root(); }

void NavHistory::attachNavigator(Navigator* navigator) {
    if (observed_) observed_->removeObserver(this);
    Navigator::setRoot(navigator);
    observed_ = navigator;
    navigator->addObserver(this);
}

void NavHistory::notify() {
    // Listeners run behind the current operation, never inside a navigator's push or pop.
    if (notifyQueued_) return;
    notifyQueued_ = true;
    Deferred::call([self = QPointer<NavHistory>(this)] {
        if (!self) return;
        // Cleared before the signal, so a listener that changes the history again gets another
        // round.
        self->notifyQueued_ = false;
        emit self->changed();
    });
}

void NavHistory::dropPlaceEntries() {
    std::erase_if(ahead_, [](const Ahead& entry) { return !entry.route; });
}

void NavHistory::attachShell(std::function<QVariant()> currentPlace, std::function<void(const QVariant&)> showPlace,
                             const QObject* shell) {
    // Places mean something only to the shell that reported them, so another shell starts empty;
    // the same shell attaching again keeps its history.
    if (shell != shell_) {
        places_.clear();
        dropPlaceEntries();
    }
    shell_ = shell;
    currentPlace_ = std::move(currentPlace);
    showPlace_ = std::move(showPlace);
}

void NavHistory::detachShell(const QObject* shell) {
    // A late detach from a shell that was already replaced must not clear its successor's
    // callbacks and places.
    if (shell != shell_ || !shell) return;
    shell_ = nullptr;
    currentPlace_ = nullptr;
    showPlace_ = nullptr;
    places_.clear();
    dropPlaceEntries();
    notify();
}

void NavHistory::shellMoved(const QVariant& place) {
    // While back() or forward() is switching places, a report from the shell would record the move
    // twice and empty ahead_.
    if (moving_) return;
    places_.push_back(place);
    if (int(places_.size()) > placeLimit) places_.erase(places_.begin());
    ahead_.clear();
    notify();
}

bool NavHistory::atShell(const QWidget* context) const {
    if (!showPlace_) return false;
    Navigator* nav = Navigator::of(context);
    Route* route = nav ? nav->routeOf(context) : nullptr;
    // A context outside any route counts as the shell too.
    return !route || route->isFirst();
}

bool NavHistory::pageCanPop(const QWidget* context) {
    Navigator* nav = Navigator::of(context);
    Route* route = nav ? nav->routeOf(context) : nullptr;
    return route && route->isActive() && !route->isFirst();
}

bool NavHistory::canBack(const QWidget* context) const {
    return pageCanPop(context) || (atShell(context) && !places_.empty());
}

void NavHistory::back(const QWidget* context) {
    if (pageCanPop(context)) {
        Navigator::of(context)->maybePop();
        return;
    }
    if (!atShell(context) || places_.empty()) return;
    // With places A, B behind and C shown, Back leaves A behind, puts C ahead and shows B; Forward
    // then puts B behind again and shows C.
    QVariant current = currentPlace_ ? currentPlace_() : QVariant();
    QVariant previous = places_.back();
    places_.pop_back();
    ahead_.push_back(Ahead{std::nullopt, current});
    moveShell(previous);
}

void NavHistory::moveShell(const QVariant& place) {
    moving_ = true;
    try {
        showPlace_(place);
    } catch (...) {
        // Left set, the flag would make shellMoved ignore every later move.
        moving_ = false;
        throw;
    }
    moving_ = false;
    notify();
}

bool NavHistory::canForward(const QWidget* context) const {
    if (ahead_.empty()) return false;
    const Ahead& newest = ahead_.back();
    // The navigator may have been destroyed since the page closed; the QPointer is null then and
    // Forward is not offered.
    if (newest.route) return newest.route->navigator && newest.route->navigator->isVisible();
    return atShell(context);
}

void NavHistory::forward(const QWidget* context) {
    if (!canForward(context)) return;
    // Copied because pop_back destroys the element, while its route or place is still needed
    // below.
    Ahead entry = ahead_.back();
    ahead_.pop_back();
    if (entry.route) {
        auto page = std::make_unique<PageRoute>(entry.route->builder, entry.route->settings);
        page->setFullScreen(entry.route->fullScreen);
        entry.route->navigator->open(std::move(page));
        notify();
        return;
    }
    places_.push_back(currentPlace_ ? currentPlace_() : QVariant());
    moveShell(entry.place);
}

void NavHistory::didPop(Route* route, Route*, const std::optional<QVariant>& result) {
    if (route->isModal()) return;  // dialogs, sheets and menus are not pages
    auto* page = qobject_cast<PageRoute*>(route);
    Navigator* nav = route->navigator();
    // Only plain page routes are built again: a custom route's look cannot be made from its builder.
    const bool remake = page && typeid(*route) == typeid(PageRoute) && !page->isFullScreenDialog() && nav &&
                        nav->isVisible();
    if (!remake) {
        // A page that cannot be built again breaks the chain: older entries would come back as if
        // they followed directly, so they all go.
        if (!ahead_.empty()) {
            ahead_.clear();
            notify();
        }
        return;
    }
    // A page that answered with a value (a picker) is done with; it is not offered again.
    if (result && result->isValid()) return;
    ahead_.push_back(Ahead{AheadRoute{nav, page->builder(), page->settings(), page->isFullScreen()}, {}});
    notify();
}

}  // namespace velto
