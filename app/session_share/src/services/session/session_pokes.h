#pragma once
// The pokes of a session: short messages to one participant or to everyone. The receiver shows
// one at a time and queues the rest; the sender hears how many wait and may take the newest back.
#include "session_share/src/models/chat_message.h"
#include "session_share/src/services/session/session_room.h"

#include <QList>
#include <optional>

namespace velto {

class SessionPokes {
public:
    // Longest poke text kept from a peer.
    static constexpr qsizetype pokeLimit = 280;

    explicit SessionPokes(SessionRoom& room) : room_(room) {}

    // To one participant, or to everyone without one.
    void sendMessage(const QString& text, const Participant* to = nullptr);
    void clearMessage();
    void dropQueuedMessage();
    void clearQueuedNotice();
    const std::optional<ChatMessage>& message() const { return message_; }
    const QList<ChatMessage>& messageQueue() const { return messageQueue_; }
    const std::optional<QueuedNotice>& queuedNotice() const { return queuedNotice_; }

    // A poke longer than any this app sends is cut before it is shown or passed on.
    static SessionFrame::Message bounded(SessionFrame::Message frame);
    void take(const SessionFrame::Message& frame, const QString& sender);
    void take(const SessionFrame::MessageQueued& frame, const QString& sender);
    void take(const SessionFrame::MessageDrop& frame, const QString& sender);
    void reset();

private:
    SessionRoom& room_;
    std::optional<ChatMessage> message_;
    QList<ChatMessage> messageQueue_;  // oldest first
    std::optional<QueuedNotice> queuedNotice_;
};

}  // namespace velto
