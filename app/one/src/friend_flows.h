#pragma once
// The home screen's ways to friends: the add-friend page (with the contacts add-on's session
// hooks when it is there) and the member's own QR page.
#include <QtGlobal>
#include <functional>

class QWidget;

namespace velto::friendFlows {

// Opens the chat with a member the add-friend page found; empty until the conversation page
// is built, when the page just closes.
inline std::function<void(QWidget* context, qint64 userId)> openChat;

void addFriend(QWidget* context);
void showMyCode(QWidget* context);

}  // namespace velto::friendFlows
