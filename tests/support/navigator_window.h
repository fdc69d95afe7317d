#pragma once
// A root navigator in the app's light theme, shown offscreen with a first page ("Home"), for
// the tests of pages, sheets and dialogs. A fixture that tears down what the pages use calls
// `closePages` first, so no page outlives it.
#include "toolkit/src/modal_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto::testing_support {

struct NavigatorWindow {
    explicit NavigatorWindow(QSize size = QSize(400, 700)) : nav(new Navigator(&window)) {
        Theme::provide(&window, AppTheme::light());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(nav);
        Navigator::setRoot(nav);
        window.resize(size);
        window.show();
        nav->open(PageRoute::of([this] { return home = new QLabel("Home"); }, {"home", {}}));
    }
    ~NavigatorWindow() { closePages(); }
    NavigatorWindow(const NavigatorWindow&) = delete;
    NavigatorWindow& operator=(const NavigatorWindow&) = delete;

    // Back to the first page, with the work the closed pages left for later done.
    void closePages() {
        nav->popUntilFirst();
        Deferred::drain();
    }
    ModalRoute* modal() const { return qobject_cast<ModalRoute*>(nav->current()); }

    QWidget window;
    Navigator* nav;
    QWidget* home = nullptr;
};

}  // namespace velto::testing_support
