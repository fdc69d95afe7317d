#pragma once
// A root navigator in the app's light theme, shown offscreen, with a first page; what a kit
// question answers is caught by `ask`.
#include "toolkit/src/modal_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/app_theme.h"
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto::testing_kit {

template <typename T>
struct Answer {
    bool done = false;
    T value{};
};

template <typename T>
QCoro::Task<> catchInto(QCoro::Task<T> task, Answer<T>& out) {
    out.value = co_await std::move(task);
    out.done = true;
}

struct KitScreen : ::testing::Test {
    QWidget window;
    Navigator* nav;
    QWidget* home = nullptr;

    explicit KitScreen(QSize size = QSize(400, 700)) : nav(new Navigator(&window)) {
        Theme::provide(&window, AppTheme::light());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(nav);
        Navigator::setRoot(nav);
        window.resize(size);
        window.show();
        nav->open(PageRoute::of([this] { return home = new QLabel("Home"); }, {"home", {}}));
    }
    ~KitScreen() override {
        nav->popUntilFirst();
        Deferred::drain();
    }

    template <typename T>
    QCoro::Task<> ask(QCoro::Task<T> task, Answer<T>& out) {
        return catchInto(std::move(task), out);
    }
    ModalRoute* modal() const { return qobject_cast<ModalRoute*>(nav->current()); }
    template <typename W>
    W* top() const {
        ModalRoute* route = modal();
        if (!route || !route->content()) return nullptr;
        if (auto* w = qobject_cast<W*>(route->content())) return w;
        return route->content()->findChild<W*>();
    }
    // A tap on the barrier away from the content.
    void tapOutside() const;
};

}  // namespace velto::testing_kit
