/*
 * Waits on a copy of the signal, which renewSynced() may replace meanwhile.
 */
#include "chat_simple/src/engine/sync_cursor.h"

namespace velto {

QCoro::Task<> SyncCursor::synced() const {
    auto signal = synced_;
    co_await signal->wait();
}

}  // namespace velto
