#pragma once
// Where the chat engine's sync stands: whether it runs, how far it has read the service's
// messages, and whether its first catch-up has ended. The message sync runs it and moves the
// cursor as pages come; the line receiver holds the cursor back before a message it could not
// apply and says caught up when its notice hold lets go; the senders wait only while it runs.
#include "toolkit_core/src/tasks.h"

#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class SyncState {
public:
    // `caughtUp` runs each time a sync's first catch-up ends.
    explicit SyncState(std::function<void()> caughtUp = {}) : caughtUp_(std::move(caughtUp)) {}

    bool running() const { return running_; }
    void setRunning(bool running) { running_ = running; }

    qint64 value() const { return cursor_; }
    // Puts the cursor where the store left it, or at 0 for a new account.
    void set(qint64 cursor) { cursor_ = cursor; }
    // Moves the cursor on to `reached`; it never goes back.
    void reach(qint64 reached) { cursor_ = std::max(cursor_, reached); }

    // Completes when the first catch-up of this sync has ended.
    QCoro::Task<> synced() const;
    void markSynced() {
        if (synced_->complete() && caughtUp_) caughtUp_();
    }
    // Callers of synced() wait for the next sync's catch-up from now on.
    void renewSynced() { synced_ = std::make_shared<Completion<>>(); }

private:
    bool running_ = false;
    qint64 cursor_ = 0;
    std::shared_ptr<Completion<>> synced_ = std::make_shared<Completion<>>();
    std::function<void()> caughtUp_;
};

}  // namespace velto
