/*
 * Waiters hold their own signal, so renewSynced() cannot free it under them.
 */
#include "chat_simple/src/engine/sync_state.h"

namespace velto {

QCoro::Task<> SyncState::synced() const {
    auto signal = synced_;
    co_await signal->wait();
}

}  // namespace velto
