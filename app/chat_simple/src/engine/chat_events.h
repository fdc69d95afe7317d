#pragma once
// What the chat engine's parts tell the engine after they changed its conversations: the
// screens' news and the store write. The chat engine (velto_chat.h) implements it; a part's
// test gives a fake that counts.
#include <QtGlobal>

namespace velto {

class ChatEvents {
public:
    // Tells the screens at once, also while a backlog holds the other notices back (the member
    // asked for this change).
    virtual void changed() = 0;
    // Schedules the store write.
    virtual void keep() = 0;
    // Tells the screens, unless a backlog holds the notices back.
    virtual void notice() = 0;
    // The transcript of this message was reset; the transcript progress service hears of it.
    virtual void transcriptCleared(qint64 serverId) = 0;

protected:
    ~ChatEvents() = default;
};

}  // namespace velto
