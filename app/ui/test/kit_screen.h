#pragma once
// A root navigator in the app's light theme, shown offscreen, with a first page; what a kit
// question answers is caught by `ask`.
#include "navigator_window.h"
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

struct KitScreen : ::testing::Test, testing_support::NavigatorWindow {
    explicit KitScreen(QSize size = QSize(400, 700)) : NavigatorWindow(size) {}

    template <typename T>
    QCoro::Task<> ask(QCoro::Task<T> task, Answer<T>& out) {
        return catchInto(std::move(task), out);
    }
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
