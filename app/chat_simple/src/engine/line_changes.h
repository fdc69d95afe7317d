#pragma once
// The member's own changes to lines that are there already, each sent to the service that keeps
// it and written into the line: edits, deletes and pins (line_edits.h); reactions, reveals and
// pokes (line_reactions.h); and threads and voice-note titles (chat_threads.h). The chat engine
// (velto_chat.h) owns it; screens reach each part through the engine (`chat.edits()`,
// `chat.reactions()`, `chat.threads()`). Transcripts (chat_transcripts.h) are the engine's own,
// since received lines start work in them too.
#include "chat_simple/src/engine/chat_threads.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/line_edits.h"
#include "chat_simple/src/engine/line_reactions.h"
#include "chat_simple/src/engine/line_receiver.h"

#include <QObject>

namespace velto {

class LineChanges {
public:
    // Tap batches stop with `owner`.
    LineChanges(ConversationBook& book, ChatCalls& calls, AccountSession& account, ChatEvents& events, const ChatHooks& hooks,
                LineRetries& retries, LineReceiver& receiver, QObject* owner)
        : edits_(book, calls, account, events, retries, receiver),
          reactions_(book, calls, account, events, receiver, owner),
          threads_(book, calls, account, events, hooks) {}

    LineEdits& edits() { return edits_; }
    LineReactions& reactions() { return reactions_; }
    ChatThreads& threads() { return threads_; }

private:
    LineEdits edits_;
    LineReactions reactions_;
    ChatThreads threads_;
};

}  // namespace velto
