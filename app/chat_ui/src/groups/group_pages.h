#pragma once
// Puts the new group and new circle pages, the group info page and the circle page in the route
// registry under the names the chats list and the conversation page open them by
// (chatsPages::newGroup, ::newCircle, ::groupInfo, ::circle).
namespace velto::groupPages {

void registerPages();

}  // namespace velto::groupPages
