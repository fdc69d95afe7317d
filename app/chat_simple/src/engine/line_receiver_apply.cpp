// Applying received messages: the line made from a message, its quote and thread, and the
// control lines that change earlier lines (receipts, edits, deletes, transcripts, reactions,
// pins, thread moves, voice-note titles).
#include "chat_simple/src/engine/line_receiver.h"

#include "chat_simple/src/engine/chat_transcripts.h"
#include "chat_simple/src/models/chat_signals.h"
#include "chat_simple/src/models/received_bounds.h"

namespace velto {

namespace {

// Works on a copy, so a failing `change` leaves the stored line alone. The result is always set:
// for the book's change callbacks an empty optional means the line is removed, as clearUpTo and
// applyEdit use it.
std::optional<ChatLine> withChange(const ChatLine& line, const std::function<void(ChatLine&)>& change) {
    ChatLine changed = line;
    change(changed);
    return changed;
}

}  // namespace

// Copies the message field by field; the caller has already decided the side and the sender's
// name, and nothing is put into the book here.
ChatLine LineReceiver::lineFrom(const Conversation& conversation, const ServerMessage& message, bool fromMe,
                             const QString& fromName) const {
    const bool inGroup = conversation.groupId() >= 1;
    ChatLine line;
    // Built apart and kept only when set: most lines have none of these and then hold no part.
    ChatLineExtras more;
    // The side goes into the local id: message 42 becomes "s42" when own and "r42" when received.
    // receiveYourself looks for both forms to spot a message it already holds, so the prefixes
    // must stay in step with it.
    line.id = (fromMe ? QStringLiteral("s") : QStringLiteral("r")) + QString::number(message.id);
    line.text = message.body;
    more.sealed = message.sealed;
    line.at = message.sentAt;
    line.fromMe = fromMe;
    line.serverId = message.id;
    if (message.audio) line.audio = ChatAudio::fromServer(*message.audio);
    if (message.attachment) line.attachment = ChatAttachment::fromServer(*message.attachment);
    if (message.location) line.location = ChatLocation::fromServer(*message.location);
    line.ping = message.ping;
    line.replyTo = quote(conversation, message.replyTo);
    line.pinned = message.pinned;
    line.readAt = message.readAt;
    // A received message of the first catch-up that says nothing about being read takes its send
    // time as read time, so that old history does not turn up as unseen. Messages outside the
    // backlog stay unread.
    if (!line.readAt && !fromMe && message.backlog && !message.hasReadAt) line.readAt = message.sentAt;
    line.deliveredAt = message.deliveredAt;
    if (message.threadId) line.threads = {*message.threadId};
    line.hidden = message.hidden;
    more.revealedAt = message.revealedAt;
    more.addTo = message.addTo;
    more.expiresAt = message.expiresAt;
    line.reactions = message.reactions;
    more.transcript = message.transcript.value_or(QString());
    // In a friend chat the conversation itself tells who wrote a received line, so the id stays 0
    // there. Group lines and own lines keep it.
    line.fromUserId = inGroup || fromMe ? message.fromUserId : 0;
    line.fromName = fromName;
    if (inGroup) {
        more.audience = message.audience;
        more.audienceWith = message.audienceWith;
        line.welcome = message.welcome;
    }
    if (more != ChatLineExtras{}) line.editExtras() = std::move(more);
    // The limits are applied last, to the finished line, so that they cover everything copied from
    // the message above.
    return received_bounds::boundedLine(std::move(line));
}

// When the quoted line is held here, its own side and local id are used, which lets the quote
// point at it. Otherwise the side comes from the sender's id, where 0 never counts as the member,
// and the local id stays empty.
SharedPart<ChatReply> LineReceiver::quote(const Conversation& conversation, const std::optional<MessageQuote>& reply) const {
    if (!reply) return {};
    const ChatLine* quoted = lineBy(conversation, reply->id);
    const bool fromMe = quoted ? quoted->fromMe : reply->fromUserId != 0 && reply->fromUserId == account_.me();
    return ChatReply::fromQuote(*reply, fromMe, quoted ? quoted->id : QString());
}

const ChatLine* LineReceiver::lineBy(const Conversation& conversation, qint64 serverId) const {
    return book_.lineByServerId(conversation, serverId);
}

// Makes sure the conversation knows the message's thread before a line refers to it. A new thread
// is stored in the book, and the caller must go on with the returned conversation, since the one
// passed in still lacks it.
Conversation LineReceiver::threadOf(const Conversation& conversation, const ServerMessage& message) {
    if (!message.threadId || conversation.threadById(*message.threadId)) return conversation;
    const QString name = received_bounds::bounded(message.threadName.value_or(QString()), received_bounds::titleLimit).trimmed();
    QList<ChatThread> threads = conversation.fields().threads;
    // The name is cut and trimmed first, so a missing name and one of spaces alone both become
    // "Thread".
    threads.append(ChatThread{*message.threadId, name.isEmpty() ? QStringLiteral("Thread") : name});
    ConversationChanges changes;
    changes.threads = threads;
    return book_.put(conversation.copyWith(changes));
}

// The result says whether lines changed now. Work that is only started or noted for later, such as
// joining transcript pieces or refreshing reactions, gives false.
bool LineReceiver::applySignal(const QString& key, const ServerMessage& message, const ChatSignal& signal,
                               StaleReactions& staleReactions) {
    const Conversation* found = book_.find(key);
    // The handlers get a copy, which stays valid while they change the book. It is empty for an
    // unknown chat, and each handler decides what still has to happen then.
    const std::optional<Conversation> conversation = found ? std::optional<Conversation>(*found) : std::nullopt;
    const Timestamp at = message.sentAt;
    // Receipts are the friend's own; every other line here is the service's, so one that a
    // member sealed is forged and changes nothing.
    if (const auto* delivered = signal.as<ChatSignal::Delivered>()) {
        if (!conversation) return false;
        return book_.delivered(*conversation, delivered->upTo, at);
    }
    // Delivered has returned above, so of the control signals that get here only Read passes
    // without serviceWrote.
    if (signal.isControl() && !signal.as<ChatSignal::Read>() && !serviceWrote(message)) return false;
    return std::visit(
        Cases{
            [&](const ChatSignal::ReadUpTo& read) -> bool {
                if (!conversation) return false;
                // With upTo 50, an own unread line with id 48 is marked and one with id 51 is not.
                // Lines with id 0 (not sent yet) or a negative id (kept on this device) stay out,
                // and a line already read keeps its first time.
                return book_.changeLines(
                    *conversation,
                    [&](const ChatLine& line) { return line.fromMe && line.serverId > 0 && line.serverId <= read.upTo && !line.readAt; },
                    [&](const ChatLine& line) { return withChange(line, [&](ChatLine& l) { l.readAt = at; }); });
            },
            [&](const ChatSignal::Read& read) -> bool {
                if (!conversation) return false;
                return book_.changeLines(
                    *conversation, [&](const ChatLine& line) { return line.fromMe && line.serverId == read.id; },
                    [&](const ChatLine& line) {
                        return withChange(line, [&](ChatLine& l) {
                            l.readAt = at;
                            // A read line must have arrived, so a missing delivery time is filled
                            // with the read time. One already known is kept.
                            if (!l.deliveredAt) l.deliveredAt = at;
                        });
                    });
            },
            [&](const EditSignal& edit) { return applyEdit(conversation, edit); },
            [&](const TranscriptSignal& transcript) { return applyTranscript(key, conversation, transcript); },
            [&](const ChatSignal::Reaction& reaction) -> bool {
                // The signal is used only for the message's id here. The pair is noted for the
                // batch, and no line has changed yet.
                staleReactions.emplace_back(key, reaction.id);
                return false;
            },
            [&](const PinSignal& pin) { return applyPin(key, pin.id, pin.pinned, pin.by); },
            [&](const ThreadSignal& moved) { return applyThreadMove(moved.id, moved.threadId, moved.threadName).has_value(); },
            [&](const AudioTitleSignal& titled) { return applyAudioTitle(titled.id, titled.title, key).has_value(); },
            [](const auto&) { return false; },
        },
        signal.kind);
}

// An edit without text is a delete: the callback then returns an empty optional and the line goes.
// The edited mark is set before the chat is looked up, so it is noted even when the line is not
// held here. Only received lines are touched.
bool LineReceiver::applyEdit(const std::optional<Conversation>& conversation, const EditSignal& edit) {
    if (edit.text) marks_.edited(edit.id);
    if (!conversation) return false;
    return book_.changeLines(
        *conversation, [&](const ChatLine& line) { return !line.fromMe && line.serverId == edit.id; },
        [&](const ChatLine& line) -> std::optional<ChatLine> {
            if (!edit.text) return std::nullopt;
            return withChange(line, [&](ChatLine& l) { l.text = received_bounds::bounded(*edit.text, received_bounds::textLimit); });
        });
}

// A transcript that could not be unsealed is dropped first, so it never replaces a text the line
// already has.
bool LineReceiver::applyTranscript(const QString& key, const std::optional<Conversation>& conversation,
                                   const TranscriptSignal& transcript) {
    if (seals_.isUnreadable(transcript.transcript)) return false;
    // Pieces are put together by the service; the line takes the whole text so far from it.
    if (transcript.isPiece()) {
        if (conversation) transcripts_.startJoinPieces(key, transcript.id);
        return false;
    }
    // An empty transcript means it was cleared. The event goes out before the chat check, so
    // listeners hear of it for an unknown chat too.
    if (transcript.transcript.isEmpty()) events_.transcriptCleared(transcript.id);
    if (!conversation) return false;
    const QString text = received_bounds::bounded(transcript.transcript, received_bounds::transcriptLimit);
    return book_.changeLines(
        *conversation, [&](const ChatLine& line) { return line.serverId == transcript.id; },
        [&](const ChatLine& line) { return withChange(line, [&](ChatLine& l) { l.editExtras().transcript = text; }); });
}

// The mark is written whether or not the line is held, so it does not depend on the line being
// loaded.
bool LineReceiver::applyPin(const QString& key, qint64 serverId, bool pinned, qint64 by) {
    if (pinned) marks_.pinned(serverId, by);
    else marks_.unpinned(serverId);
    const Conversation* conversation = book_.find(key);
    if (!conversation) return false;
    // Lines already in the wanted state are not picked, so the same pin arriving twice reports no
    // change the second time.
    return book_.changeLines(
        *conversation, [&](const ChatLine& line) { return line.serverId == serverId && line.pinned != pinned; },
        [&](const ChatLine& line) { return withChange(line, [&](ChatLine& l) { l.pinned = pinned; }); });
}

// Returns the key of the chat whose voice note got a new title. Without `inKey` the chats are
// searched in the book's order.
std::optional<QString> LineReceiver::applyAudioTitle(qint64 serverId, const QString& sentTitle, std::optional<QString> inKey) {
    const QString title = received_bounds::bounded(sentTitle, received_bounds::titleLimit);
    QStringList keys;
    if (inKey) keys.append(*inKey);
    else for (const Conversation& conversation : book_.all()) keys.append(conversation.key());
    // The keys were collected beforehand, so the book can change during this loop without
    // disturbing it.
    for (const QString& key : keys) {
        const Conversation* conversation = book_.find(key);
        if (!conversation || !lineBy(*conversation, serverId)) continue;
        const bool changed = book_.changeLines(
            *conversation, [&](const ChatLine& line) { return line.serverId == serverId && line.audio && line.audio->title != title; },
            [&](const ChatLine& line) { return withChange(line, [&](ChatLine& l) { l.audio = l.audio->copyWith(title); }); });
        // The search ends at the first chat that holds the line. If the title is the same already,
        // or the line has no audio, the answer is empty and nothing is saved.
        if (!changed) return std::nullopt;
        events_.keep();
        return key;
    }
    return std::nullopt;
}

std::optional<QString> LineReceiver::applyThreadMove(qint64 serverId, std::optional<QString> threadId, const QString& name) {
    // Walks a copy of the list, because put and changeLines below alter the book. Group chats are
    // passed over.
    for (const Conversation& candidate : std::vector<Conversation>(book_.all())) {
        if (candidate.groupId() >= 1 || !lineBy(candidate, serverId)) continue;
        Conversation conversation = candidate;
        // The thread has to be in the conversation before the line names it: the sender looks
        // threads up by id and leaves out one it cannot find.
        if (threadId && !conversation.threadById(*threadId)) {
            QList<ChatThread> threads = conversation.fields().threads;
            const QString trimmed = received_bounds::bounded(name, received_bounds::titleLimit).trimmed();
            threads.append(ChatThread{*threadId, trimmed.isEmpty() ? QStringLiteral("Thread") : trimmed});
            ConversationChanges changes;
            changes.threads = threads;
            conversation = book_.put(conversation.copyWith(changes));
        }
        book_.changeLines(
            conversation, [&](const ChatLine& line) { return line.serverId == serverId; },
            [&](const ChatLine& line) {
                // The line's threads are replaced, not added to. Without a thread id the list
                // becomes empty and the line leaves its thread.
                return withChange(line, [&](ChatLine& l) { l.threads = threadId ? QStringList{*threadId} : QStringList(); });
            });
        events_.keep();
        return conversation.key();
    }
    return std::nullopt;
}

}  // namespace velto
