#pragma once
// GStreamer calls back on its streaming threads; everything the connection does happens on the
// UI loop. A mailbox carries a callback's work over to the UI loop, onto its owner object, in
// the order it was posted. Each build of a webrtcbin element has a mailbox of its own; shutting
// it (at a rebuild or close) drops whatever the old element still says, such as late candidates
// of the old credentials.
//
// Work waits in the mailbox's own queue, and the UI loop is woken once for all the work that
// came while it was busy: a channel that brings thousands of texts costs one wake-up and one
// posted event per round of the loop, not one per text.
#include <QMetaObject>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace velto {

// Made with std::make_shared: a round of the loop holds on to the mailbox it empties.
class GstMailbox : public std::enable_shared_from_this<GstMailbox> {
public:
    explicit GstMailbox(QObject* owner) : owner_(owner) {}

    // From any thread; nothing once shut.
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        if (!owner_) return;
        queue_.push_back(std::move(work));
        if (roundAsked_) return;
        roundAsked_ = true;
        QMetaObject::invokeMethod(owner_, [self = shared_from_this()] { self->runRound(); }, Qt::QueuedConnection);
    }
    // On the UI loop, before the owner goes.
    void shut() {
        std::lock_guard lock(mutex_);
        owner_ = nullptr;
    }

private:
    // On the UI loop: the work waiting when the round began, one piece at a time and first in
    // first out, so that work which turns the loop itself (and so a round within this one)
    // keeps the order. Work posted meanwhile asks for the next round: under a flood the loop
    // still paints and reads input between rounds.
    void runRound() {
        std::size_t waiting = 0;
        {
            std::lock_guard lock(mutex_);
            roundAsked_ = false;
            waiting = queue_.size();
        }
        for (std::size_t i = 0; i < waiting; ++i) {
            std::function<void()> work;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty()) return;
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
        }
    }

    std::mutex mutex_;
    QObject* owner_;
    std::deque<std::function<void()>> queue_;
    bool roundAsked_ = false;
};

// What a GLib signal or promise callback gets as its user data: a strong reference to the
// mailbox, freed by GLib with the connection (destroyMailboxRef).
using GstMailboxRef = std::shared_ptr<GstMailbox>;
inline void destroyMailboxRef(void* data, void* = nullptr) { delete static_cast<GstMailboxRef*>(data); }

}  // namespace velto
