/*
 * Routes finish their completion and delete their widget on destruction, and a PageRoute turns its
 * builder into a widget. Its build() binds builder and settings into a page maker, then runs that
 * maker directly or hands it to the navigator's page wrapper.
 */
#include "toolkit/src/route.h"
#include "toolkit/src/inherited.h"
#include "toolkit/src/navigator.h"

namespace velto {

Route::Route(RouteSettings settings) : settings_(std::move(settings)) {}

Route::~Route() {
    // Result() is the empty optional, so a route destroyed without a pop still finishes with none.
    completion_->complete(Result());
    // The QPointer is null if the widget is already gone, and deleting null does nothing.
    delete widget_.data();
}

bool Route::isCurrent() const { return active_ && navigator_ && navigator_->current() == this; }

bool Route::isFirst() const { return active_ && navigator_ && navigator_->first() == this; }

void Route::layout(const QRect& area) {
    if (widget_) widget_->setGeometry(area);
}

PageRoute::PageRoute(Builder builder, RouteSettings settings)
    : Route(std::move(settings)), builder_(std::move(builder)) {}

std::unique_ptr<PageRoute> PageRoute::of(std::function<QWidget*()> builder, RouteSettings settings) {
    return std::make_unique<PageRoute>([builder = std::move(builder)](const RouteSettings&) { return builder(); },
                                       std::move(settings));
}

std::unique_ptr<PageRoute> PageRoute::recreate() const {
    auto route = std::make_unique<PageRoute>(builder_, settings());
    route->fullScreen_ = fullScreen_;
    route->fullScreenDialog_ = fullScreenDialog_;
    return route;
}

QWidget* PageRoute::build(QWidget* host) {
    // The maker may run again later (the text size rebuilds its child), so it holds copies.
    PageMaker make = [builder = builder_, settings = settings()](QWidget* parent) {
        // BuildingUnder::current() must name the parent while the builder runs:
        // RouteRegistry::wrap reads its parent from there.
        BuildingUnder place(parent);
        QWidget* page = builder(settings);
        if (!page) page = new QWidget;
        if (page->parentWidget() != parent) page->setParent(parent);
        return page;
    };
    BuildingUnder place(host);
    const Navigator::PageWrapper& wrapper = navigator()->pageWrapper();
    QWidget* page = wrapper ? wrapper(*this, std::move(make)) : make(host);
    page->setParent(host);
    page->setAutoFillBackground(true);
    return page;
}

}  // namespace velto
