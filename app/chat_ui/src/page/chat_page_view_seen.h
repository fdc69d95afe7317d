#pragma once
// What the engine last showed the conversation page of its chat: the conversation object (the
// engine replaces it on every change), the member and the catching-up flag. The engine says
// changed() for every chat; the page redraws only when one of these moved.
#include <QString>
#include <memory>

namespace velto {

class VeltoChat;

class ChatPageSeen {
public:
    // Takes what the engine shows of the chat now, and answers whether it differs from what
    // was taken last.
    bool take(const VeltoChat& chat, const QString& key);

private:
    std::weak_ptr<const void> conversation_;
    bool any_ = false;
    qint64 me_ = 0;
    bool catchingUp_ = false;
};

}  // namespace velto
