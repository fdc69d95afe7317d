#pragma once
// Waiting in tests for something the event loop brings about, woken by each event rather than
// by a fixed sleep. QTest::qWaitFor sleeps 10 ms between its passes, and the local test service
// answers on the test's own thread: each call to it waited out one or two of those sleeps.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>

namespace velto::testing_support {

// Runs the event loop until `condition` holds or `limit` has passed; whether it holds.
inline bool waitOnEvents(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    if (condition()) return true;
    const QDeadlineTimer deadline(limit);
    // Wakes the loop now and then for what changes on another thread without posting an
    // event here, and at the deadline.
    QTimer wake;
    wake.start(std::chrono::milliseconds(5));
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (condition()) return true;
    }
    return condition();
}

}  // namespace velto::testing_support
