#pragma once
// The key of the member's chat with themself, which stands beside the keys a friend's or a
// group's conversation has (Conversation::keyFor, keyForGroup).
#include <QString>

namespace velto {

inline QString selfChatKey() { return QStringLiteral("self"); }

}  // namespace velto
