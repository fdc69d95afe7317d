/*
 * Collects the tooltips that can be seen on a page and shows them together in a modal route. find
 * walks the widgets below the page's route, or below the whole window when there is none, leaves
 * out what is hidden, covered or doubled, and puts the rest in reading order. show then shifts the
 * rectangles from the window's coordinates to the root navigator's and waits on the pushed route.
 */
#include "ui/src/overlays/velto_hints.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/modal_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/ui/tooltip.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/overlays/hints_view.h"
#include <QGraphicsOpacityEffect>
#include <QPointer>

namespace velto {

namespace {

// The first Tooltip child decides, even with a blank message; the widget's own toolTip counts when
// there is no such child.
QString messageOf(const QWidget* widget) {
    for (QObject* child : widget->children())
        if (auto* tip = qobject_cast<Tooltip*>(child)) return tip->message().trimmed();
    return widget->toolTip().trimmed();
}

// A widget under an ancestor with opacity 0 still reports isVisible, so the effects are checked
// all the way up to root.
bool isTransparent(const QWidget* widget, const QWidget* root) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()); effect && effect->isEnabled() &&
                                                                                         effect->opacity() == 0)
            return true;
        if (w == root) break;
    }
    return false;
}

void collect(QWidget* widget, QWidget* window, const QRectF& screen, std::vector<std::pair<Hint, QWidget*>>& out) {
    if (!widget->isVisible()) return;
    const QString message = messageOf(widget);
    if (!message.isEmpty() && widget->width() > 0 && widget->height() > 0) {
        const QRectF rect = QRectF(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).intersected(screen);
        if (rect.isValid() && rect.width() >= 2 && rect.height() >= 2 && !isTransparent(widget, window) &&
            VeltoHints::isOnTop(widget, rect)) {
            // A control and a widget nested in it may carry the same text. The parent is visited
            // first, so the outer one stays and the inner one, centred within 4 px of it, is
            // dropped.
            const bool twin = std::any_of(out.begin(), out.end(), [&](const auto& known) {
                return known.first.text == message && QLineF(known.first.rect.center(), rect.center()).length() < 4;
            });
            if (!twin) out.push_back({{message, rect}, widget});
        }
    }
    // Child windows are skipped: they lie apart from this window, whose coordinates the rectangles
    // use.
    for (QObject* child : widget->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) collect(w, window, screen, out);
}

// Reading order: higher first when the centres differ by more than 8 px, else further left first.
bool readsBefore(const Hint& a, const Hint& b) {
    // This order is not transitive. With centres at heights 0, 6 and 12, neighbours are ordered by
    // x but the outer two by height, so it must not be given to std::sort.
    const double dy = a.rect.center().y() - b.rect.center().y();
    if (std::abs(dy) > 8) return dy < 0;
    return a.rect.center().x() < b.rect.center().x();
}

// The tour's route: over the page, with the view's own dimming and tap-to-close.
class HintsRoute : public ModalRoute {
public:
    HintsRoute(std::vector<Hint> hints, bool reduceMotion)
        : ModalRoute([hints] { return new HintsView(hints); }, true, Qt::transparent),
          reduceMotion_(reduceMotion) {}

protected:
    QWidget* build(QWidget* host) override {
        QWidget* barrier = ModalRoute::build(host);
        barrier->setAccessibleName("Close hints");
        if (!reduceMotion_) static_cast<HintsView*>(content())->fadeIn(fadeMs);
        return barrier;
    }
    QRect placeContent(const QRect& area, QWidget*) const override { return area; }

private:
    static constexpr int fadeMs = 150;
    bool reduceMotion_;
};

}  // namespace

bool VeltoHints::isOnTop(QWidget* control, const QRectF& rect) {
    QWidget* window = control->window();
    int counted = 0;
    int left = 9;
    for (double fy : {1.0 / 6, 0.5, 5.0 / 6}) {
        for (double fx : {1.0 / 6, 0.5, 5.0 / 6}) {
            // The points lie at a sixth, a half and five sixths of each side, clear of the edges.
            const QPoint point(int(rect.left() + rect.width() * fx), int(rect.top() + rect.height() * fy));
            QWidget* front = window->childAt(point);
            if (!front) front = window;
            // A child in front is part of the control. An ancestor counts too, since childAt
            // passes over widgets that are transparent for mouse events and then returns what
            // holds them.
            if (front == control || control->isAncestorOf(front) || front->isAncestorOf(control)) ++counted;
            --left;
            if (counted >= 6) return true;
            // Stops once six hits are out of reach, which is at the fourth miss.
            if (counted + left < 6) return false;
        }
    }
    return false;
}

std::vector<Hint> VeltoHints::find(QWidget* context) {
    if (!context) return {};
    QWidget* window = context->window();
    Navigator* navigator = Navigator::of(context);
    Route* route = navigator ? navigator->routeOf(context) : nullptr;
    // Keeps the search to the page's own route, so other routes in the same window add no hints.
    QWidget* root = route && route->widget() ? route->widget() : window;
    const QRectF screen(QPointF(0, 0), QSizeF(window->size()));
    std::vector<std::pair<Hint, QWidget*>> found;
    collect(root, window, screen, found);
    std::vector<Hint> hints;
    for (auto& [hint, control] : found) hints.push_back(hint);
    // An insertion sort: the order above is not a strict weak order near the 8 px line.
    for (size_t i = 1; i < hints.size(); ++i)
        for (size_t j = i; j > 0 && readsBefore(hints[j], hints[j - 1]); --j) std::swap(hints[j], hints[j - 1]);
    return hints;
}

QCoro::Task<> VeltoHints::show(QWidget* context) {
    QPointer<QWidget> page(context);
    if (!page) co_return;
    std::vector<Hint> hints = find(page);
    if (hints.empty()) {
        NotificationBar::show(page, "No hints on this screen.");
        co_return;
    }
    Navigator* root = Navigator::root();
    if (!root) co_return;
    const QPointF offset = root->mapTo(root->window(), QPoint(0, 0));
    // With the navigator 40 px below the window's top, a hint at y 100 moves to 60.
    for (Hint& hint : hints) hint.rect.translate(-offset);
    const bool reduceMotion = !Animations::enabled();
    auto route = std::make_unique<HintsRoute>(std::move(hints), reduceMotion);
    co_await root->push(std::move(route));
}

}  // namespace velto
