#pragma once
// One-shot and periodic timers on the project clock, and `co_await delay(d)`. Feature code
// uses these instead of QTimer so that tests can run them on virtual time (clock.h).
//
// Ownership: a Timer is a handle that owns its timer; destroying or reassigning it cancels
// the timer. Keep it as a member of whatever the callback touches. With a context object the
// timer also stops when that object is destroyed, so the callback never sees a dead context.
// A timer made while a VirtualTime is alive runs on virtual time; otherwise on a precise QTimer.
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class Timer {
public:
    Timer();  // inactive
    ~Timer();
    Timer(Timer&& other) noexcept;
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Calls `fire` once, `after` from now.
    static Timer singleShot(std::chrono::milliseconds after, std::function<void()> fire,
                            QObject* context = nullptr);
    // Calls `fire` every `interval` (at least 1 ms) until cancelled; the first call is one
    // interval from now.
    static Timer periodic(std::chrono::milliseconds interval, std::function<void()> fire,
                          QObject* context = nullptr);

    // Safe to call from inside the timer's own callback, and more than once.
    void cancel();
    // True until a one-shot timer has fired, or until cancelled.
    bool isActive() const;

    struct Core;

private:
    explicit Timer(std::unique_ptr<Core> core);
    std::unique_ptr<Core> core_;
};

// Finishes `d` from now on the project clock (on virtual time: when advance() reaches it).
QCoro::Task<> delay(std::chrono::milliseconds d);

}  // namespace velto
