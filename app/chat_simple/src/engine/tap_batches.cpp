#include "chat_simple/src/engine/tap_batches.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/timers.h"

namespace velto {

QCoro::Task<> TapBatches::tap(QString key, QString lineId) {
    const QString batchKey = key + QLatin1Char('|') + lineId;
    Batch& batch = batches_[batchKey];
    batch.due = Clock::nowUtc().plusMillis(window_.count());
    // The first tap of a batch starts its send; the later ones wait for the same send.
    auto sending = batch.send.run([this, batchKey, key, lineId] { return sendWhenQuiet(batchKey, key, lineId); });
    co_await sending;
}

QCoro::Task<> TapBatches::sendWhenQuiet(QString batchKey, QString key, QString lineId) {
    // Each tap moves the send to a window after it.
    for (;;) {
        const std::chrono::microseconds left(batches_.at(batchKey).due.micros() - Clock::nowUtc().micros());
        if (left.count() <= 0) break;
        auto waiting = guarded(owner_, delay(std::chrono::ceil<std::chrono::milliseconds>(left)));
        co_await waiting;
    }
    // Taps from now on start the next batch: this send takes what the line holds now.
    batches_.erase(batchKey);
    auto sending = send_(std::move(key), std::move(lineId));
    co_await sending;
}

}  // namespace velto
