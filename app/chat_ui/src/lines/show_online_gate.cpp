/*
 * Lets an action pass at once unless the hidesFrom hook says the member hides from the chat's
 * other person; otherwise waits for appearOnlineFirst and gives its answer.
 */
#include "chat_ui/src/lines/show_online_gate.h"

#include "account/src/services/appear_offline.h"
#include "account/src/ui/appear_offline_pills.h"
#include "chat_simple/src/engine/velto_chat.h"

namespace velto {

QCoro::Task<bool> mayShowOnlineIn(const QWidget* asker, const Conversation* shown, const VeltoChat& chat, QString doing) {
    // The null test comes first because the others read the conversation.
    if (!shown || shown->isSelf() || shown->isHere() || shown->groupId() >= 1 || shown->userId() < 1) co_return true;
    const qint64 userId = shown->userId();
    if (!VeltoChat::hooks.hidesFrom || !VeltoChat::hooks.hidesFrom(userId)) co_return true;
    co_return co_await appearOnlineFirst(asker, userId, std::move(doing), chat.nameOf(*shown), AppearOffline::instance());
}

}  // namespace velto
