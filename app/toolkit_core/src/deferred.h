#pragma once
// Calls that run behind the current operation on the UI thread: a deferred call runs once the
// event loop is back, an after-this-frame call once the pending paints are done. Tests run both
// at once with drain().
#include <functional>

namespace velto {

class Deferred {
public:
    static void call(std::function<void()> fn);
    static void afterThisFrame(std::function<void()> fn);
    // Runs everything queued, including what the calls queue themselves.
    static void drain();
    static bool isEmpty();
};

}  // namespace velto
