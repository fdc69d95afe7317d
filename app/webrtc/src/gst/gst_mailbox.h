#pragma once
// GStreamer calls back on its streaming threads; everything the connection does happens on the
// UI loop. A mailbox carries a callback's work over to the UI loop, onto its owner object. Each
// build of a webrtcbin element has a mailbox of its own; shutting it (at a rebuild or close)
// drops whatever the old element still says, such as late candidates of the old credentials.
#include <QMetaObject>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

namespace velto {

class GstMailbox {
public:
    explicit GstMailbox(QObject* owner) : owner_(owner) {}

    // From any thread; nothing once shut.
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        if (!owner_) return;
        QMetaObject::invokeMethod(owner_, std::move(work), Qt::QueuedConnection);
    }
    // On the UI loop, before the owner goes.
    void shut() {
        std::lock_guard lock(mutex_);
        owner_ = nullptr;
    }
    bool isShut() {
        std::lock_guard lock(mutex_);
        return owner_ == nullptr;
    }

private:
    std::mutex mutex_;
    QObject* owner_;
};

// What a GLib signal or promise callback gets as its user data: a strong reference to the
// mailbox, freed by GLib with the connection (destroyMailboxRef).
using GstMailboxRef = std::shared_ptr<GstMailbox>;
inline void destroyMailboxRef(void* data, void* = nullptr) { delete static_cast<GstMailboxRef*>(data); }

}  // namespace velto
