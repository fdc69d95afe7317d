/*
 * Sends pokes and keeps the received ones: one shown in message_, the rest waiting in
 * messageQueue_, with queuedNotice_ holding what a peer reported about pokes sent from here. A
 * poke that finds message_ taken is queued and answered with MessageQueued, which becomes the
 * notice on the sender's side; dropQueuedMessage turns that notice into a MessageDrop. The queue
 * holds something only while message_ is set, so clearMessage has to move the next poke up.
 */
#include "session_share/src/services/session/session_pokes.h"

#include <algorithm>
#include <utility>

namespace velto {

void SessionPokes::sendMessage(const QString& text, const Participant* to) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || room_.isClosed()) return;
    const QString target = to ? to->id : QString();
    const SessionFrame frame = SessionFrame::Message{.from = room_.ownSeatId(), .to = target, .text = trimmed};
    if (room_.isHub() && target.isEmpty())
        room_.broadcast(frame, QString());
    else
        room_.tell(target, frame);
}

SessionFrame::Message SessionPokes::bounded(SessionFrame::Message frame) {
    frame.text = frame.text.left(pokeLimit);
    return frame;
}

void SessionPokes::take(const SessionFrame::Message& frame, const QString& sender) {
    ChatMessage poke{.from = sender,
                     .name = room_.nameOf(sender, Participant::unknownName),
                     .text = frame.text,
                     .toEveryone = frame.to.isEmpty()};
    if (!message_) {
        message_ = std::move(poke);
    } else {
        messageQueue_.append(std::move(poke));
        // The shown poke counts too: with one of the sender's pokes shown and two queued, waiting
        // is 3.
        const qint64 waiting =
            std::count_if(messageQueue_.cbegin(), messageQueue_.cend(),
                          [&](const ChatMessage& queued) { return queued.from == sender; }) +
            (message_->from == sender ? 1 : 0);
        room_.tell(sender, SessionFrame::MessageQueued{.from = room_.ownSeatId(), .to = sender, .waiting = waiting});
    }
    room_.redraw();
}

void SessionPokes::clearMessage() {
    if (room_.isClosed() || !message_) return;
    if (messageQueue_.isEmpty())
        message_.reset();
    else
        message_ = messageQueue_.takeFirst();
    room_.redraw();
}

void SessionPokes::take(const SessionFrame::MessageQueued& frame, const QString& sender) {
    queuedNotice_ =
        QueuedNotice{.from = sender, .name = room_.nameOf(sender, QStringLiteral("They")), .waiting = frame.waiting};
    room_.redraw();
}

void SessionPokes::dropQueuedMessage() {
    // The notice is taken out first, so it leads to one MessageDrop at most and goes even when the
    // room is closed.
    std::optional<QueuedNotice> notice = std::exchange(queuedNotice_, std::nullopt);
    if (!notice || room_.isClosed()) return;
    room_.tell(notice->from, SessionFrame::MessageDrop{.from = room_.ownSeatId(), .to = notice->from});
    room_.redraw();
}

void SessionPokes::clearQueuedNotice() {
    if (room_.isClosed() || !queuedNotice_) return;
    queuedNotice_.reset();
    room_.redraw();
}

void SessionPokes::take(const SessionFrame::MessageDrop&, const QString& sender) {
    // Searches from the back, so the sender's newest queued poke goes; one already shown stays.
    for (qsizetype i = messageQueue_.size() - 1; i >= 0; --i)
        if (messageQueue_[i].from == sender) {
            messageQueue_.removeAt(i);
            room_.redraw();
            return;
        }
}

void SessionPokes::reset() {
    message_.reset();
    messageQueue_.clear();
    queuedNotice_.reset();
}

}  // namespace velto
