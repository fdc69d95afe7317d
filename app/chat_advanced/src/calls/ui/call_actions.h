#pragma once
// Calling a friend from their chat: "Velto call" in the chat's top bar and "Velto video call" in
// its menu. Both ask the appear-online question where needed, confirm with how the last call to
// that friend connected, place the call and open the call page; during a call they lead back to
// the call's page instead.
#include "chat_ui/src/extensions/chat_items.h"

#include <qcoro/qcorotask.h>

namespace velto {

const ChatMenuItem& callBarAction();
const ChatMenuItem& videoCallMenuItem();

// Places a voice or video call to the friend of the handle's chat.
QCoro::Task<> startCall(QWidget* context, ChatHandle handle, bool video);

// The member page's call action: the voice call of that friend's chat.
QCoro::Task<> callMember(QWidget* context, qint64 userId);

}  // namespace velto
