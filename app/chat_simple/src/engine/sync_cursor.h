#pragma once
// How far the chat engine has read the service's messages, and whether the sync's first
// catch-up has ended. The message sync moves it as pages come; the line receiver holds it back
// before a message it could not apply and says caught up when its notice hold lets go.
#include "toolkit_core/src/tasks.h"

#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class SyncCursor {
public:
    qint64 value() const { return cursor_; }
    // Puts the cursor where the store left it, or at 0 for a new account.
    void set(qint64 cursor) { cursor_ = cursor; }
    // Moves the cursor on to `reached`; it never goes back.
    void reach(qint64 reached) { cursor_ = std::max(cursor_, reached); }

    // Completes when the first catch-up of this sync has ended.
    QCoro::Task<> synced() const;
    void markSynced() { synced_->complete(); }
    // Callers of synced() wait for the next sync's catch-up from now on.
    void renewSynced() { synced_ = std::make_shared<Completion<>>(); }

private:
    qint64 cursor_ = 0;
    std::shared_ptr<Completion<>> synced_ = std::make_shared<Completion<>>();
};

}  // namespace velto
