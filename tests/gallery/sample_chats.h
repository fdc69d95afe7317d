#pragma once
// Chat engines for gallery pages: the gallery's own member (user 7 on device 70), never signed
// in to a service, with a chat with Ana (user 5) whose history is read to its start.
#include "chat_simple/src/engine/velto_chat.h"

#include <vector>

namespace velto::gallery {

// A new engine kept in `storeName` of the gallery's temporary folder, Ana's chat holding `lines`.
// Pages keep it for the whole run.
VeltoChat* engineWithAna(const QString& storeName, std::vector<ChatLine> lines);

}  // namespace velto::gallery
