#pragma once
// The stack of pages and modal routes of a window. The root navigator (the main window's) is
// reachable from anywhere, so services without a page open dialogs on it.
//
//     auto name = co_await Navigator::root()->push<QString>(PageRoute::of([] { return new NamePage; }));
//     if (name) ...            // none when the page was closed without a value
#include "toolkit/src/navigator_observer.h"
#include "toolkit/src/route.h"
#include <QKeyEvent>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

class Overlay;

class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The first navigator made becomes the root until another is named or it goes away.
    static Navigator* root();
    static void setRoot(Navigator* navigator);
    // The navigator that holds this widget, else the root.
    static Navigator* of(const QWidget* context);

    Overlay* overlay() const { return overlay_; }

    // Lays every page route pushed here into what all the app's pages share (the root screen's
    // text size, bar and chips): it makes the page with the maker, under a parent of its own.
    // Dialogs, sheets and menus are not laid into it. Without one a page stands alone.
    using PageWrapper = std::function<QWidget*(const PageRoute& route, PageRoute::PageMaker page)>;
    void setPageWrapper(PageWrapper wrapper) { pageWrapper_ = std::move(wrapper); }
    const PageWrapper& pageWrapper() const { return pageWrapper_; }

    // Pushes the route and completes with the value it is popped with (none when popped
    // without a value or removed).
    QCoro::Task<std::optional<QVariant>> push(std::unique_ptr<Route> route);
    template <typename T>
    QCoro::Task<std::optional<T>> push(std::unique_ptr<Route> route) {
        std::optional<QVariant> value = co_await push(std::move(route));
        if (!value || !value->canConvert<T>()) co_return std::nullopt;
        co_return value->value<T>();
    }
    // Pushes without waiting; the route's completion still tells its result.
    Route* open(std::unique_ptr<Route> route);

    // Pops the top route with the value; false when only the first route is left.
    bool pop(std::optional<QVariant> value = std::nullopt);
    // Closes one particular route (usually the one a widget belongs to).
    bool popRoute(Route* route, std::optional<QVariant> value = std::nullopt);
    // Back: runs the top route's back action when it names one, else pops unless the top route
    // refuses it or it is the first route; true when either happened.
    bool maybePop(std::optional<QVariant> value = std::nullopt);
    // The same back attempt on the route that holds this widget, while it is the top one.
    static bool back(const QWidget* inside);
    // Alt+Left or the Back key: what the window's back arrow does from the keyboard.
    static bool isBackKey(const QKeyEvent* event);
    void popUntilFirst();
    // Closes the route that holds this widget (a dialog's button, a menu entry) with the value.
    static bool close(const QWidget* inside, std::optional<QVariant> value = std::nullopt);
    // Puts a new route in place of the top one; the old one completes with none.
    void replaceTop(std::unique_ptr<Route> route);

    bool canPop() const { return routes_.size() > 1; }
    Route* current() const { return routes_.empty() ? nullptr : routes_.back().get(); }
    Route* first() const { return routes_.empty() ? nullptr : routes_.front().get(); }
    int depth() const { return int(routes_.size()); }
    // The active route that holds this widget, or none.
    Route* routeOf(const QWidget* widget) const;

    void addObserver(NavigatorObserver* observer);
    void removeObserver(NavigatorObserver* observer);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void mount(Route* route);
    // `leaving` is false while the navigator itself goes: its routes go without a last look.
    std::unique_ptr<Route> takeTop(bool leaving = true);
    void restack();
    // Below the band a lasting banner holds at the top, so it never covers a page's app bar.
    QRect pageArea() const;
    void layoutRoutes();

    std::vector<std::unique_ptr<Route>> routes_;
    std::vector<NavigatorObserver*> observers_;
    Overlay* overlay_;
    PageWrapper pageWrapper_;
};

}  // namespace velto
