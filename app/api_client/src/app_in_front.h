#pragma once
// Whether the app is in front, for the "X-App-In-Front" header and for services that behave
// differently in the background. Unknown until the UI exists.
#include <QString>
#include <optional>

namespace velto {

class AppLifecycle;

class AppInFront {
public:
    // True when resumed or inactive, false when hidden, paused or detached; before the first
    // lifecycle state, whether a view exists; none when there is no UI binding yet.
    static std::optional<bool> now();
    static std::optional<bool> now(const AppLifecycle& lifecycle);
    // "1", "0" or none.
    static std::optional<QString> flag();
    static std::optional<QString> flag(const AppLifecycle& lifecycle);
};

}  // namespace velto
