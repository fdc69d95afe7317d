#pragma once
// Taps on one line gathered into one send: a tap within the window after the one before joins
// its batch, the batch is sent a window after its last tap, and every tap of it completes (or
// fails) with that send. A tap that comes while its batch is being sent starts the next one.
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timestamp.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <qcoro/qcorotask.h>

namespace velto {

class TapBatches {
public:
    // Sends what the line holds now.
    using Send = std::function<QCoro::Task<>(QString key, QString lineId)>;

    // Batches still waiting when `owner` goes end without a send.
    TapBatches(std::chrono::milliseconds window, Send send, const QObject* owner)
        : window_(window), send_(std::move(send)), owner_(owner) {}

    // Counts one tap on the line; completes once its batch was sent.
    QCoro::Task<> tap(QString key, QString lineId);

private:
    struct Batch {
        Timestamp due;
        SharedRun<void> send{false};
    };

    QCoro::Task<> sendWhenQuiet(QString batchKey, QString key, QString lineId);

    std::chrono::milliseconds window_;
    Send send_;
    const QObject* owner_;
    std::map<QString, Batch> batches_;
};

}  // namespace velto
