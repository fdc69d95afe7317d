#pragma once
// A reader over one link's incoming frames that lets a link run wait for a frame of one type
// while keeping the others, in order, for its main loop. Waiters are served strictly in order.
#include "session_share/src/services/transport/peer_link.h"
#include "toolkit_core/src/tasks.h"

#include <QMetaObject>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class StreamQueue {
public:
    static inline const QString disconnectedText = QStringLiteral("The other device disconnected.");
    static inline const QString endedText = QStringLiteral("The other device ended the session.");

    // Starts reading the link; the queue must not outlive it.
    explicit StreamQueue(PeerLink& link);
    ~StreamQueue();
    StreamQueue(const StreamQueue&) = delete;
    StreamQueue& operator=(const StreamQueue&) = delete;

    // The next frame for a main loop: the frames set aside by expect() first, then new ones.
    QCoro::Task<WireMessage> next();
    // The first frame of `type`; frames of other types are set aside, a bye fails with its
    // reason, the end of the stream fails with "The other device disconnected.".
    QCoro::Task<WireMessage> expect(WireType type);
    // Stops reading; pending waiters fail as when the stream ends.
    void cancel();

private:
    // The frame is handed over in the waiter, not through the completion, which copies its
    // value for each of its waiters.
    struct Handover {
        Completion<> done;
        std::optional<WireMessage> frame;
    };
    using Waiter = std::shared_ptr<Handover>;

    void arrive(WireMessage& frame);
    void failAll(std::exception_ptr error);
    void end();
    QCoro::Task<WireMessage> take();

    std::deque<WireMessage> arrived_;
    std::deque<WireMessage> setAside_;
    std::deque<Waiter> waiters_;
    std::exception_ptr failure_;  // the stream's error; later takes fail with it too
    bool done_ = false;
    QMetaObject::Connection frames_, errors_, ends_;
};

}  // namespace velto
