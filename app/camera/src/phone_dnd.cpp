/*
 * Completes the refresh inside the call itself, so awaiting its task never suspends.
 */
#include "camera/src/phone_dnd.h"

namespace velto {

QCoro::Task<> PhoneDnd::refresh() { co_return; }

}  // namespace velto
