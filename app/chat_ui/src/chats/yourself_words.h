#pragma once
// The one-line words of a line of the Yourself chat: system lines as they are, "You: " before
// the member's own, else the sending device's name.
#include "chat_simple/src/models/chat_line.h"

#include <QString>

namespace velto {

QString yourselfWords(const ChatLine& line);

}  // namespace velto
