#pragma once
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/models/chat_thread.h"

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <optional>

namespace velto {

// The options of a sent text line. Not an aggregate: g++ 12 mishandles aggregate temporaries
// inside co_await expressions.
struct ChatSendOptions {
    ChatSendOptions() {}
    qint64 addTo = 0;
    QString audience;  // "pair" or "private": a private answer inside a group
    std::optional<std::chrono::milliseconds> delay;
    bool hidden = false;
    bool now = false;  // skips the chat's automatic delay
    std::optional<ChatLine> replyTo;
    std::optional<ChatThread> thread;
};

}  // namespace velto
