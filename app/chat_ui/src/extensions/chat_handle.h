#pragma once
// What a contributed item gets for one open chat: the chat's key and composer text, and the
// page's own ways to reply, jump, speak and change its composer. The first five fields are
// always there; a handle made outside a chat leaves the optional ones empty, so every item
// tests them before use.
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/models/chat_thread.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class ChatComposerState;
class TextController;
class VeltoChat;
class Conversation;

// An extension's bar in place of the composer box, made under the given parent.
using ChatComposerBar = std::function<QWidget*(QWidget* parent)>;

struct ChatHandle {
    QString key;
    std::shared_ptr<TextController> composerText;
    std::function<void(const ChatLine& line, const QString& audience)> startReply;
    std::function<void(const ChatLine& line)> jumpTo;
    std::function<void(const QString& text)> say;

    std::function<std::optional<ChatLine>()> replyingTo{};
    std::function<void()> clearReply{};
    std::function<std::optional<ChatThread>()> thread{};
    // An empty bar puts the composer box back. A bar whose widget has the property
    // "keepsComposerBox" stands above the box instead, which stays in use.
    std::function<void(ChatComposerBar bar)> setComposerBar{};
    std::function<void(const ChatLine& line)> openMenu{};
    std::function<void(const ChatLine& line)> deleteLine{};
    ChatComposerState* composer = nullptr;
    std::function<QCoro::Task<>(bool confirm)> startVideoMessage{};
    // Records a video note that answers the line; empty where no video note can be recorded.
    std::function<QCoro::Task<>(ChatLine line)> answerVideoNote{};
    // The page itself while it is open, else none. A line's views come and go with its row, so
    // work they start for the member (taking and sending a selfie) runs on the page instead.
    std::function<QWidget*()> page{};

    // The engine the handle reads its conversation from; the process-wide one when none.
    VeltoChat* chat = nullptr;

    // The conversation stored under the key, or none when the engine has no such chat.
    const Conversation* conversation() const;
    // A copy whose composer bar goes to `setBar` instead; this handle stays as it is.
    ChatHandle withComposerBar(std::function<void(ChatComposerBar bar)> setBar) const;
    // The handle of a chat that no page shows: a fresh composer text, a reply and a jump that do
    // nothing, and a `say` that shows the banner over `context`.
    static ChatHandle outsideChat(const QString& key, const QWidget* context);
};

}  // namespace velto
