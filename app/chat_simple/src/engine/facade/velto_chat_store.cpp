// The chat store as the engine's callers reach it; the store keeper (store_keeper.h) decides when
// to write, writes the head and reads the file back.
#include "chat_simple/src/engine/velto_chat.h"

namespace velto {

void VeltoChat::keep() { keeper_->keep(); }

QCoro::Task<> VeltoChat::keepNow() { co_await keeper_->keepNow(); }

bool VeltoChat::keepPending() const { return keeper_->pending(); }

const QString& VeltoChat::storePath() const { return keeper_->path(); }

}  // namespace velto
