/*
 * Turns the link's signals into frames that coroutines can await. A frame goes straight to the
 * oldest waiter, or is buffered when nobody waits. take() reads that buffer, while next() and
 * expect() first look through the frames set aside earlier. Errors and the end of the stream fail
 * the pending waiters, and later takes fail too once the buffer is empty.
 */
#include "session_share/src/services/session/stream_queue.h"

#include "session_share/src/models/pairing_exception.h"

#include <iterator>
#include <vector>

namespace velto {

StreamQueue::StreamQueue(PeerLink& link) {
    // These connections have no receiver object, so Qt cannot drop them when the queue goes away;
    // the handles are kept for cancel(). Reading starts only after all three are made, so no early
    // signal is missed.
    frames_ = QObject::connect(&link, &PeerLink::frameArrived, [this](WireMessage& frame) { arrive(frame); });
    errors_ = QObject::connect(&link, &PeerLink::errorArrived, [this](std::exception_ptr error) { failAll(error); });
    ends_ = QObject::connect(&link, &PeerLink::incomingEnded, [this] { end(); });
    link.startReading();
}

StreamQueue::~StreamQueue() { cancel(); }

void StreamQueue::arrive(WireMessage& frame) {
    if (waiters_.empty()) {
        arrived_.push_back(std::move(frame));
        return;
    }
    Waiter first = waiters_.front();
    waiters_.pop_front();
    first->frame = std::move(frame);
    first->done.complete();
}

void StreamQueue::failAll(std::exception_ptr error) {
    failure_ = error;
    std::deque<Waiter> waiting;
    // The list is emptied before any waiter is failed, so a waiter added in response does not
    // disturb the loop.
    waiting.swap(waiters_);
    for (const Waiter& waiter : waiting) waiter->done.fail(error);
}

void StreamQueue::end() {
    // Both the link and cancel() can end the queue; only the first call has an effect.
    if (done_) return;
    done_ = true;
    std::deque<Waiter> waiting;
    waiting.swap(waiters_);
    for (const Waiter& waiter : waiting) waiter->done.fail(std::make_exception_ptr(PairingException(disconnectedText)));
}

void StreamQueue::cancel() {
    QObject::disconnect(frames_);
    QObject::disconnect(errors_);
    QObject::disconnect(ends_);
    end();
}

QCoro::Task<WireMessage> StreamQueue::take() {
    // Buffered frames come before the failure and the end, so what arrived before the link broke
    // is still delivered.
    if (!arrived_.empty()) {
        WireMessage frame = std::move(arrived_.front());
        arrived_.pop_front();
        co_return frame;
    }
    if (failure_) std::rethrow_exception(failure_);
    if (done_) throw PairingException(disconnectedText);
    auto waiter = std::make_shared<Handover>();
    waiters_.push_back(waiter);
    auto arrival = waiter->done.wait();
    co_await arrival;
    WireMessage frame = std::move(*waiter->frame);
    co_return frame;
}

QCoro::Task<WireMessage> StreamQueue::next() {
    if (!setAside_.empty()) {
        WireMessage frame = std::move(setAside_.front());
        setAside_.pop_front();
        co_return frame;
    }
    auto taking = take();
    WireMessage frame = co_await taking;
    co_return frame;
}

QCoro::Task<WireMessage> StreamQueue::expect(WireType type) {
    for (auto it = setAside_.begin(); it != setAside_.end(); ++it) {
        if (it->type != type) continue;
        WireMessage frame = std::move(*it);
        setAside_.erase(it);
        co_return frame;
    }
    std::vector<WireMessage> skipped;
    // Skipped frames go behind those set aside before: with A set aside and B, C and the wanted
    // frame arriving, the queue becomes A, B, C. This runs on success and on failure alike, so
    // next() still gets them.
    auto keepSkipped = [&] { setAside_.insert(setAside_.end(), std::make_move_iterator(skipped.begin()), std::make_move_iterator(skipped.end())); };
    try {
        for (;;) {
            auto taking = take();
            WireMessage frame = co_await taking;
            if (frame.type == type) {
                keepSkipped();
                co_return frame;
            }
            if (frame.type == WireType::bye) {
                QString reason;
                if (auto it = frame.body.find("reason"); it != frame.body.end() && it->is_string())
                    reason = QString::fromStdString(it->get<std::string>());
                // The final full stop is cut off before the reason is added: "busy" gives "The
                // other device ended the session: busy".
                throw PairingException(reason.isEmpty() ? endedText : endedText.chopped(1) + QStringLiteral(": ") + reason);
            }
            skipped.push_back(std::move(frame));
        }
    } catch (...) {
        keepSkipped();
        throw;
    }
}

}  // namespace velto
