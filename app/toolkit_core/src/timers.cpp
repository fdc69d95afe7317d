#include "toolkit_core/src/timers.h"

#include "toolkit_core/src/clock.h"

#include <QPointer>
#include <QTimer>
#include <coroutine>

namespace velto {

struct Timer::Core {
    // Shared so a callback that destroys its own Timer keeps running on a live function.
    std::shared_ptr<const std::function<void()>> fire;
    std::chrono::milliseconds interval{0};
    bool periodic = false;
    bool active = true;
    bool hasContext = false;
    QPointer<QObject> context;
    QMetaObject::Connection contextWatch;
    QTimer* realTimer = nullptr;
    VirtualTime::WakeId wake = 0;

    ~Core() { stop(); }

    void start() {
        if (hasContext) contextWatch = QObject::connect(context, &QObject::destroyed, [this] { stop(); });
        if (auto* virtualTime = VirtualTime::current()) {
            scheduleVirtual(virtualTime->now());
            return;
        }
        realTimer = new QTimer;
        realTimer->setTimerType(Qt::PreciseTimer);
        realTimer->setSingleShot(!periodic);
        QObject::connect(realTimer, &QTimer::timeout, [this] { runFire(); });
        realTimer->start(interval);
    }

    void scheduleVirtual(Timestamp from) {
        const Timestamp due = from.plusMillis(interval.count());
        wake = VirtualTime::current()->scheduleWake(due, [this, due] {
            wake = 0;
            if (periodic) scheduleVirtual(due);
            runFire();
        });
    }

    void runFire() {
        if (hasContext && !context) {
            stop();
            return;
        }
        if (!periodic) stop();
        const auto keep = fire;
        (*keep)();  // may destroy this Core: nothing below may touch it
    }

    void stop() {
        active = false;
        if (contextWatch) QObject::disconnect(contextWatch);
        if (realTimer) {
            realTimer->stop();
            QObject::disconnect(realTimer, nullptr, nullptr, nullptr);
            // Later, since this may run inside the timer's own timeout signal.
            realTimer->deleteLater();
            realTimer = nullptr;
        }
        if (wake) {
            if (auto* virtualTime = VirtualTime::current()) virtualTime->cancelWake(wake);
            wake = 0;
        }
    }

    bool isActive() const {
        if (!active) return false;
        if (realTimer) return true;
        // A virtual timer dies with the VirtualTime it was set on.
        auto* virtualTime = VirtualTime::current();
        return wake && virtualTime && virtualTime->hasWake(wake);
    }
};

Timer::Timer() = default;
Timer::~Timer() = default;
Timer::Timer(Timer&& other) noexcept = default;
Timer& Timer::operator=(Timer&& other) noexcept = default;
Timer::Timer(std::unique_ptr<Core> core) : core_(std::move(core)) {}

Timer Timer::singleShot(std::chrono::milliseconds after, std::function<void()> fire, QObject* context) {
    auto core = std::make_unique<Core>();
    core->fire = std::make_shared<const std::function<void()>>(std::move(fire));
    core->interval = std::max(after, std::chrono::milliseconds(0));
    core->hasContext = context != nullptr;
    core->context = context;
    core->start();
    return Timer(std::move(core));
}

Timer Timer::periodic(std::chrono::milliseconds interval, std::function<void()> fire, QObject* context) {
    auto core = std::make_unique<Core>();
    core->fire = std::make_shared<const std::function<void()>>(std::move(fire));
    // Zero would fire forever at one virtual instant.
    core->interval = std::max(interval, std::chrono::milliseconds(1));
    core->periodic = true;
    core->hasContext = context != nullptr;
    core->context = context;
    core->start();
    return Timer(std::move(core));
}

void Timer::cancel() {
    if (core_) core_->stop();
}

bool Timer::isActive() const { return core_ && core_->isActive(); }

namespace {

// Trivially destructible and named where awaited (see tasks.h on g++ 12 and temporaries).
struct DelayAwaiter {
    std::chrono::milliseconds d;
    Timer* timer;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        *timer = Timer::singleShot(d, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<> delay(std::chrono::milliseconds d) {
    Timer timer;
    DelayAwaiter awaiter{d, &timer};
    co_await awaiter;
}

}  // namespace velto
