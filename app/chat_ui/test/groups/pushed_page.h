#pragma once
// Pushes a page on a navigator from a test and keeps what it closes with.
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/tasks.h"

#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace velto::testing_support {

inline QCoro::Task<> pushInto(Navigator& navigator, std::unique_ptr<Route> route, std::shared_ptr<std::optional<QVariant>> answer) {
    auto pushing = navigator.push(std::move(route));
    *answer = co_await pushing;
}

// The page once it shows; `answer` gets what it closes with.
template <typename Page>
Page* pushPage(Navigator& navigator, std::function<Page*()> build, std::shared_ptr<std::optional<QVariant>> answer) {
    auto page = std::make_shared<Page*>(nullptr);
    startTask(QStringLiteral("test"), pushInto(navigator, PageRoute::of([build, page] { return *page = build(); }), answer));
    ScreenProbe(&navigator).waitFor([&] { return *page && (*page)->isVisible(); });
    return *page;
}

}  // namespace velto::testing_support
