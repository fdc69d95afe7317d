#include "toolkit_core/src/clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <stdexcept>

namespace velto {

namespace {

VirtualTime* liveVirtualTime = nullptr;
// Ids stay unique across VirtualTime objects so a timer from an earlier one can never
// cancel or see a wake of a later one.
VirtualTime::WakeId lastWakeId = 0;

// Counts the events the application delivers, so settling knows when a pass was idle.
class EventCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent*) override {
        ++count;
        return false;
    }
};

}  // namespace

Timestamp Clock::nowUtc() {
    if (liveVirtualTime) return liveVirtualTime->now();
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Timestamp::fromMicros(std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count());
}

QDateTime Clock::nowLocal() { return nowUtc().toLocal(); }

bool Clock::isVirtual() { return liveVirtualTime != nullptr; }

VirtualTime::VirtualTime(Timestamp start) : now_(start) {
    if (liveVirtualTime) throw std::logic_error("only one VirtualTime may be alive at a time");
    liveVirtualTime = this;
}

VirtualTime::~VirtualTime() { liveVirtualTime = nullptr; }

VirtualTime* VirtualTime::current() { return liveVirtualTime; }

VirtualTime::WakeId VirtualTime::scheduleWake(Timestamp due, std::function<void()> wake) {
    const WakeId id = ++lastWakeId;
    const Key key{due.micros(), id};
    wakes_.emplace(key, std::move(wake));
    keyOf_.emplace(id, key);
    return id;
}

void VirtualTime::cancelWake(WakeId id) {
    const auto found = keyOf_.find(id);
    if (found == keyOf_.end()) return;
    wakes_.erase(found->second);
    keyOf_.erase(found);
}

bool VirtualTime::hasWake(WakeId id) const { return keyOf_.contains(id); }

void VirtualTime::advanceMicros(qint64 micros) {
    const qint64 target = now_.micros() + std::max<qint64>(micros, 0);
    settleEventLoop();
    while (!wakes_.empty() && wakes_.begin()->first.first <= target) {
        auto first = wakes_.begin();
        const Key key = first->first;
        auto run = std::move(first->second);
        wakes_.erase(first);
        keyOf_.erase(key.second);
        // A wake set in the past (by a nested advance) runs now rather than moving time back.
        if (key.first > now_.micros()) now_ = Timestamp::fromMicros(key.first);
        run();
        settleEventLoop();
    }
    if (target > now_.micros()) now_ = Timestamp::fromMicros(target);
    settleEventLoop();
}

void settleEventLoop() {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    EventCounter counter;
    app->installEventFilter(&counter);
    // The bound keeps a real zero-interval timer from spinning this forever.
    for (int pass = 0; pass < 50; ++pass) {
        counter.count = 0;
        QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (counter.count == 0) break;
    }
    app->removeEventFilter(&counter);
}

}  // namespace velto
