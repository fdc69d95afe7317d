#include "chat_ui/src/page/chat_page_view_seen.h"

#include "chat_simple/src/engine/velto_chat.h"

namespace velto {

bool ChatPageSeen::take(const VeltoChat& chat, const QString& key) {
    const Conversation* conversation = chat.conversation(key);
    const bool sameConversation = conversation ? any_ && conversation->isObject(conversation_) : !any_;
    if (sameConversation && chat.me() == me_ && chat.sync().holding() == catchingUp_) return false;
    conversation_ = conversation ? conversation->identity() : std::weak_ptr<const void>();
    any_ = conversation != nullptr;
    me_ = chat.me();
    catchingUp_ = chat.sync().holding();
    return true;
}

}  // namespace velto
