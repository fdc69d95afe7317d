/*
 * Picks the chat engine for a handle, falling back to VeltoChat::instance() when handle.chat is
 * null.
 */
#include "chat_advanced/src/addons/add_on_chat.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/extensions/chat_handle.h"

namespace velto {

VeltoChat& engineOf(const ChatHandle& handle) { return handle.chat ? *handle.chat : VeltoChat::instance(); }

}  // namespace velto
