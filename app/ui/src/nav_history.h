#pragma once
// The app moves like a browser: Back closes the page on top or, on the home shell, returns to the
// home place that was open before; Forward brings back the page just closed, or the place Back
// just left. NavHistory is the one listenable service behind the app bar's two buttons. It
// observes the root navigator (the app's root attaches it there) and remembers closed pages that
// can be built again; the home shell attaches itself and reports the places it leaves.
//
// Places are the shell's own values: NavHistory stores them and hands them back unread.
#include "toolkit/src/navigator_observer.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/listenable.h"
#include <QPointer>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace velto {

class Navigator;

class NavHistory : public Listenable, public NavigatorObserver {
    Q_OBJECT
public:
    static constexpr int placeLimit = 50;

    NavHistory() = default;
    ~NavHistory() override;
    static NavHistory& instance();

    // The root navigator, which services use to show dialogs and banners without a page.
    static Navigator* navigator();
    // Makes the navigator the root and observes it.
    void attachNavigator(Navigator* navigator);

    // The home shell: `currentPlace` answers the place shown now; `showPlace` switches to a place
    // without reporting it back through shellMoved.
    void attachShell(std::function<QVariant()> currentPlace, std::function<void(const QVariant&)> showPlace,
                     const QObject* shell);
    void detachShell(const QObject* shell);
    // The shell left this place because the member switched to another one.
    void shellMoved(const QVariant& place);

    bool canBack(const QWidget* context) const;
    void back(const QWidget* context);
    bool canForward(const QWidget* context) const;
    void forward(const QWidget* context);

    int placeCount() const { return int(places_.size()); }
    int aheadCount() const { return int(ahead_.size()); }

    void didPop(Route* route, Route* previous, const std::optional<QVariant>& result) override;

private:
    struct AheadRoute {
        QPointer<Navigator> navigator;
        PageRoute::Builder builder;
        RouteSettings settings;
        bool fullScreen = false;
    };
    struct Ahead {
        std::optional<AheadRoute> route;  // a page to open again
        QVariant place;                   // else a home place to return to
    };

    void notify();
    bool atShell(const QWidget* context) const;
    static bool pageCanPop(const QWidget* context);
    void moveShell(const QVariant& place);
    void dropPlaceEntries();

    std::vector<Ahead> ahead_;
    std::vector<QVariant> places_;
    QPointer<const QObject> shell_;
    std::function<QVariant()> currentPlace_;
    std::function<void(const QVariant&)> showPlace_;
    QPointer<Navigator> observed_;
    bool moving_ = false;
    bool notifyQueued_ = false;
};

}  // namespace velto
