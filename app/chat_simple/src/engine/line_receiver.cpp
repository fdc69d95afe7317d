// Receiving a page of messages from the sync (message_sync.h): the backlog marks and the notice
// hold, routing each message to its conversation through the takers, and what follows a batch
// (one change notice, sounds, the store write, delivery receipts, reactions and notices).
#include "chat_simple/src/engine/line_receiver.h"

#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/chat_transcripts.h"
#include "chat_simple/src/engine/scheduled_lines.h"
#include "chat_simple/src/models/chat_signals.h"
#include "notifications/src/velto_notifications.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <QScopeGuard>

namespace velto {

namespace {

// Age beyond which take() marks a message of a backlog page as backlog.
constexpr qint64 backlogAfterSeconds = 120;
// The third failed try of one message is its last.
constexpr int applyTriesLimit = 3;

// News is a message that is not backlog, that asks for a notice and that has not been read yet.
bool worthNotifying(const ServerMessage& message) { return !message.backlog && message.notify && !message.readAt; }

}  // namespace

// What one page of messages did, gathered while they are routed and acted on once in afterBatch,
// so a page of many lines gives one change notice and one store write.
struct LineReceiver::Batch {
    QStringList changed;
    QStringList news;
    // Each entry is the friend's id, then the message id and the words to show.
    std::vector<std::pair<qint64, std::pair<qint64, QString>>> toNotify;
    // Chat key and server id of lines whose reactions must be read from the service again.
    std::vector<std::pair<QString, qint64>> staleReactions;

    void change(const QString& key) {
        if (!changed.contains(key)) changed.append(key);
    }
    void announce(const QString& key) {
        if (!news.contains(key)) news.append(key);
    }
    // Keeps one notice for each friend, the latest: messages 40 and 41 from friend 7 leave only
    // {7, {41, words}}, moved to the end.
    void notify(qint64 userId, qint64 messageId, const QString& words) {
        std::erase_if(toNotify, [&](const auto& entry) { return entry.first == userId; });
        toNotify.push_back({userId, {messageId, words}});
    }
};

// live_ and seen_ take each other, so whichever is built first is given a reference to one that
// does not exist yet. Their constructors may store these references but must not call through
// them.
LineReceiver::LineReceiver(ConversationBook& book, MessageService& reader, SealWatch& seals, ChatCalls& calls,
                           GroupCalls& groups, AccountSession& account, ChatEvents& events, const ChatHooks& hooks, SyncState& sync,
                           LineRetries& retries, ScheduledLines& scheduled, ChatTranscripts& transcripts,
                           SystemMessages& system, ChatNotifications* notifications,
                           const LiveLocationWatch::InFront& inFront, Takers takers, QObject* owner)
    : book_(book),
      reader_(reader),
      seals_(seals),
      calls_(calls),
      account_(account),
      events_(events),
      hooks_(hooks),
      names_(hooks),
      sync_(sync),
      retries_(retries),
      scheduled_(scheduled),
      transcripts_(transcripts),
      system_(system),
      notifications_(notifications),
      inFront_(inFront),
      takers_(takers),
      hold_([this] { events_.changed(); }, [this] { sync_.markSynced(); }, owner),
      // The watch follows the seen marks' open chat, and a chat opened with no history read
      // yet pages its first lines.
      live_(book, calls, account, events, seen_, inFront, owner),
      seen_(book, calls, groups, account, events, hooks, notifications, live_, history_),
      history_(book, calls, groups, account, events, *this, transcripts),
      groups_(book, account, events, hooks, marks_, *this) {}

// Drops a chat from the book and ends the waits to send of its lines, which would otherwise go on
// for lines that are gone. It gives its own change notice and store write, so callers need not add
// the key to a batch. An unknown key does nothing.
void LineReceiver::forget(const QString& key) {
    const std::optional<Conversation> gone = book_.forget(key);
    if (!gone) return;
    for (const ChatLine& line : gone->lines()) retries_.cancel(line.id);
    events_.notice();
    events_.keep();
}

void LineReceiver::clear() {
    marks_.clear();
    applyTries_.clear();
}

// True when no member sealed the message. The answer holds only while its batch is being received,
// as receive() empties sealedIds_ at the end.
bool LineReceiver::serviceWrote(const ServerMessage& message) const { return !sealedIds_.contains(message.id); }

// The flags are matched to the messages by position, so this must run straight after the read that
// produced the list, as parsed() does.
void LineReceiver::noteSealed(const QList<ServerMessage>& messages) {
    const std::vector<bool> sealed = seals_.lastSealed(size_t(messages.size()));
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (sealed[size_t(i)]) sealedIds_.insert(messages[i].id);
    }
}

QList<ServerMessage> LineReceiver::parsed(const Json& messages) {
    QList<ServerMessage> list = reader_.messagesIn(messages);
    noteSealed(list);
    return list;
}

// The group a message belongs to, or 0 for none. An invitation or a removal may carry no group id
// of its own; then the id in its body counts.
qint64 LineReceiver::groupIdOf(const ServerMessage& message) {
    if (message.groupId >= 1) return message.groupId;
    const ChatSignal signal = ChatSignal::of(message.body);
    if (const auto* invited = signal.as<ChatSignal::GroupInvite>()) return invited->groupId;
    if (const auto* removed = signal.as<ChatSignal::GroupRemoved>()) return removed->groupId;
    return 0;
}

// Applies one page and moves the sync cursor. A full page suggests that more follow, so the notice
// hold stays on until a page that is not full, even an empty one, releases it.
void LineReceiver::take(QList<ServerMessage> messages, qint64 pageCursor, bool backlog) {
    const bool full = messages.size() >= MessageSync::fullPage;
    if (backlog) {
        // At 12:00:00 the limit is 11:58:00: a message sent at 11:57:59 is marked, one sent
        // exactly at the limit is not.
        const Timestamp oldest = Clock::nowUtc().plusSeconds(-backlogAfterSeconds);
        for (ServerMessage& message : messages) {
            // A friend request shows as a line, so an old one is backlog like any other line.
            const bool shownAsLine = !ChatSignals::isControl(message.body) || FriendRequestSignal::decode(message.body);
            if (message.sentAt < oldest && shownAsLine) message.backlog = true;
        }
    }
    // Taken before receive(), so that the hold already covers this page's own changes.
    if (full) hold_.hold();
    // With a page cursor of 90 and message 70 failing, the cursor stops at 69 and 70 to 90 come
    // again. Those already applied are then recognised by their ids, which is why the receiving
    // methods look for an existing line before they add one.
    const std::optional<qint64> held = messages.isEmpty() ? std::nullopt : holdingBack(receive(messages));
    // The cursor does not pass a message that could not be applied yet: it comes again.
    sync_.reach(held ? std::min(pageCursor, *held - 1) : pageCursor);
    // Counts of failed tries are kept only for messages beyond the cursor, as the others do not
    // come again.
    const qint64 cursor = sync_.value();
    for (auto tried = applyTries_.begin(); tried != applyTries_.end();) {
        tried = tried.key() <= cursor ? applyTries_.erase(tried) : std::next(tried);
    }
    if (!full) hold_.release();
}

// Counts one more failure for each id and returns the lowest one still worth another try, or none.
// If 70 fails for the third time and 75 for the first, 70 is given up and 75 is returned, so the
// cursor can move to 74.
std::optional<qint64> LineReceiver::holdingBack(const std::vector<qint64>& failedIds) {
    std::optional<qint64> held;
    for (const qint64 id : failedIds) {
        // A message that fails every time would hold the cursor for good and every later
        // message with it: after a few tries it is given up.
        if (++applyTries_[id] >= applyTriesLimit) {
            debugLine(QStringLiteral("chat receive: gave up on message %1 after %2 tries").arg(id).arg(applyTriesLimit));
            applyTries_.remove(id);
            continue;
        }
        if (!held || id < *held) held = id;
    }
    return held;
}

// Routes the messages in order and returns the ids of those that failed. One failure does not stop
// the rest, and afterBatch still runs for what was applied.
std::vector<qint64> LineReceiver::receive(const QList<ServerMessage>& messages) {
    // What is noted as sealed belongs to this batch only.
    const auto forgetSealed = qScopeGuard([this] { sealedIds_.clear(); });
    Batch batch;
    std::vector<qint64> failedIds;
    for (const ServerMessage& message : messages) {
        try {
            route(message, batch);
        } catch (...) {
            debugLine(QStringLiteral("chat receive: message %1: ").arg(message.id) + errorText(std::current_exception()));
            failedIds.push_back(message.id);
        }
    }
    afterBatch(messages, batch);
    return failedIds;
}

// The follow-up of a batch. System notices come first, then the change notice, sounds, the store
// write, receipts, and the tasks that read reactions and mark the open chat seen.
void LineReceiver::afterBatch(const QList<ServerMessage>& messages, const Batch& batch) {
    const std::optional<bool> inFront = inFront_ ? inFront_() : std::nullopt;
    // Notices need a definite "not in front": an unknown state is an empty optional, which does
    // not equal false, so it shows none.
    if (inFront == false && VeltoNotifications::hooks.available && notifications_) {
        for (const auto& [userId, shown] : batch.toNotify) {
            const Conversation* chat = book_.find(Conversation::keyFor(userId));
            if (chat && chat->fields().muted) continue;
            startTask(QStringLiteral("chat notice"), notifications_->showLine(userId, shown.first, shown.second));
        }
    }
    // A page that only repeated known lines ends here, with no sound, store write or receipts.
    if (batch.changed.isEmpty() && batch.staleReactions.empty()) return;
    events_.notice();
    const std::optional<QString> openKey = seen_.openKey();
    QStringList sounding;
    for (const QString& key : batch.news) {
        const Conversation* chat = book_.find(key);
        // The open chat and muted chats make no sound, though their lines still count as changed.
        if (key != openKey && !(chat && chat->fields().muted)) sounding.append(key);
    }
    if (!sounding.isEmpty() && hooks_.newsSound) hooks_.newsSound(sounding);
    events_.keep();
    sendDeliveryReceipts(messages);
    for (const auto& [key, serverId] : batch.staleReactions) startTask(QStringLiteral("reactions"), refreshReactions(key, serverId));
    // New lines in the chat the member is looking at are marked seen at once.
    if (openKey && batch.changed.contains(*openKey)) startTask(QStringLiteral("chat seen"), seen_.markSeen(*openKey));
}

// Sends one message down one path: a group's, the member's own, or a friend's. The group is tested
// first, because the member's own group messages would otherwise be taken for lines of a friend
// chat.
void LineReceiver::route(const ServerMessage& message, Batch& batch) {
    const qint64 mine = account_.me();
    // Noted before any path can return early, so a pin is learned even from a message whose line
    // is already held.
    if (message.pinned) marks_.pinned(message.id, message.pinnedBy);
    const ChatSignal signal = ChatSignal::of(message.body);
    const qint64 groupId = groupIdOf(message);
    if (groupId >= 1) {
        // False means that the group's side changed nothing, so the chat is not put in the batch.
        if (!groups_.receive(message, signal, groupId, batch.staleReactions)) return;
        const QString key = Conversation::keyForGroup(groupId);
        batch.change(key);
        // Group news makes a sound but adds no entry to toNotify; own messages and control lines
        // are not news.
        if (message.fromUserId != mine && worthNotifying(message) && !signal.isControl()) batch.announce(key);
        return;
    }
    // Sender 0 does not count as the member, even if me() gives 0; it then fails the test below
    // too and is dropped.
    if (message.fromUserId == mine && mine > 0) {
        receiveOwn(message, signal, batch);
        return;
    }
    if (message.fromUserId >= 1) receiveFromFriend(message, signal, batch);
}

// Asks the takers in order until one says true; the later ones then do not see the message. One
// that throws counts as not having taken it.
bool LineReceiver::offer(const std::vector<Taker>& takers, const ServerMessage& message) {
    for (const auto& taker : takers) {
        // A failing taker is logged and the next one is asked, so one subsystem cannot lose the line.
        try {
            if (taker(message)) return true;
        } catch (...) {
            debugLine(QStringLiteral("chat taker: ") + errorText(std::current_exception()));
        }
    }
    return false;
}

// Handles what the member sent, perhaps from another device: first the chat with themselves, then
// a line to a friend, last a control line to themselves, which the takers see before
// applyOwnControl.
void LineReceiver::receiveOwn(const ServerMessage& message, const ChatSignal& signal, Batch& batch) {
    const qint64 mine = account_.me();
    // No value means that the message is not for the member's own chat and goes on below; a value
    // ends the matter and says whether anything changed.
    if (const std::optional<bool> self = receiveYourself(message, signal)) {
        if (*self) {
            batch.change(Conversation::keyForSelf());
            if (worthNotifying(message) && !book_.claimedOwn(message.id)) batch.announce(Conversation::keyForSelf());
        }
        return;
    }
    const bool control = signal.isControl();
    if (message.toUserId >= 1 && message.toUserId != mine) {
        // The member's own pings and control lines to a friend add no line here.
        if (message.ping || control) return;
        const Conversation& friendChat = book_.withMember(message.toUserId);
        const QString key = friendChat.key();
        const QString ownId = QStringLiteral("s") + QString::number(message.id);
        // The line may be here already: with this service id, under the id "s51" for message 51,
        // or as one still waiting that awaitingSame matches. Without this check, a message sent
        // from this device would show twice.
        for (const ChatLine& line : friendChat.lines()) {
            if (line.serverId == message.id || line.id == ownId || awaitingSame(line, message)) return;
        }
        const Conversation threaded = threadOf(friendChat, message);
        book_.add(threaded, lineFrom(threaded, message, true));
        batch.change(key);
        return;
    }
    if (!control) return;
    if (offer(takers_.own, message)) return;
    applyOwnControl(message, signal, batch);
}

// Applies a control line that the member's account sent to itself, by its kind. Kinds without a
// case of their own fall to the generic last one, which C++ picks only when no exact case fits.
void LineReceiver::applyOwnControl(const ServerMessage& message, const ChatSignal& signal, Batch& batch) {
    const qint64 mine = account_.me();
    // Lines about the member's own chats come from the service or the member's own devices:
    // the service sets the sender of these, so "by" must be the member too.
    std::visit(Cases{
                   [&](const SeenElsewhere& seen) {
                       if (seenElsewhere(seen.partner, seen.lastRead)) {
                           batch.change(seen.partner == mine ? Conversation::keyForSelf() : Conversation::keyFor(seen.partner));
                       }
                   },
                   [&](const ThreadSignal& moved) {
                       if (auto key = applyThreadMove(moved.id, moved.threadId, moved.threadName)) batch.change(*key);
                   },
                   [&](const AudioTitleSignal& titled) {
                       if (auto key = applyAudioTitle(titled.id, titled.title, std::nullopt)) batch.change(*key);
                   },
                   [&](const ScheduledSignal&) {
                       // One that is backlog starts no merge.
                       if (!message.backlog) startTask(QStringLiteral("scheduled lines"), scheduled_.merge());
                   },
                   [&](const ChatSignal::DeleteRequest& request) {
                       // The member deleted this friend chat elsewhere, so the local copy goes
                       // whole. forget() gives its own notices, hence no change in the batch.
                       if (request.ids.by == mine && request.ids.with > 0) forget(Conversation::keyFor(request.ids.with));
                   },
                   [&](const ClearSignal& cleared) {
                       if (cleared.by != mine) return;
                       QString key;
                       // A group id wins over "with"; with neither, the key stays empty and
                       // nothing is cleared.
                       if (cleared.group >= 1) key = Conversation::keyForGroup(cleared.group);
                       else if (cleared.with == mine) key = Conversation::keyForSelf();
                       else if (cleared.with >= 1) key = Conversation::keyFor(cleared.with);
                       if (!key.isEmpty() && clearUpTo(key, cleared.upTo, cleared.deleteChat)) batch.change(key);
                   },
                   [&](const ChatSignal::DeleteAnswer& answer) {
                       if (answer.ids.by != mine || answer.ids.with <= 0) return;
                       const QString key = Conversation::keyFor(answer.ids.with);
                       // "Deleted" drops the chat here as well; otherwise the request's line is
                       // marked as answered, so it does not ask again on this device.
                       if (answer.deleted) forget(key);
                       else if (markDeleteRequest(key, answer.ids.id)) batch.change(key);
                   },
                   [&](const auto&) {
                       // What is left is applied to the member's chat with themselves.
                       if (applySignal(Conversation::keyForSelf(), message, signal, batch.staleReactions)) batch.change(Conversation::keyForSelf());
                   },
               },
               signal.kind);
}

// Tries a friend's message in a fixed order: picture change, takers, a signal that changes
// existing lines, a request or answer of the service, and last an ordinary new line. Each step
// that accepts it ends the work, so moving one changes who gets the message.
void LineReceiver::receiveFromFriend(const ServerMessage& message, const ChatSignal& signal, Batch& batch) {
    const qint64 from = message.fromUserId;
    const QString key = Conversation::keyFor(from);
    const bool control = signal.isControl();
    if (signal.as<ChatSignal::Picture>()) {
        // A picture change adds no line, and one that a member sealed is ignored.
        if (serviceWrote(message) && hooks_.pictureChanged) hooks_.pictureChanged(from);
        return;
    }
    if (control && offer(takers_.other, message)) return;
    if (applySignal(key, message, signal, batch.staleReactions)) {
        batch.change(key);
        return;
    }
    if (control) {
        receiveServiceLine(message, signal, batch);
        return;
    }
    const Conversation conversation = book_.withMember(from);
    // Message 88 has the line id "r88", so when a page comes again this finds the line and stops
    // before a second copy, sound or notice.
    if (book_.findLine(conversation.key(), QStringLiteral("r") + QString::number(message.id))) return;
    const Conversation threaded = threadOf(conversation, message);
    const ChatLine line = lineFrom(threaded, message, false);
    book_.add(threaded, line);
    batch.change(key);
    if (worthNotifying(message)) {
        batch.announce(key);
        batch.notify(from, message.id, names_.wordsFor(line));
    }
    // Listeners hear of lines that are not backlog, even when those are already read or ask for no
    // notice.
    if (!message.backlog) tellLineListeners(key, message);
}

// Turns a friend request, a request to delete the chat or the answer to one into a line with words
// of its own. Other control lines end here without a trace.
void LineReceiver::receiveServiceLine(const ServerMessage& message, const ChatSignal& signal, Batch& batch) {
    const qint64 from = message.fromUserId;
    const QString key = Conversation::keyFor(from);
    const auto* friendRequest = signal.as<ChatSignal::FriendRequest>();
    const auto* deleteRequest = signal.as<ChatSignal::DeleteRequest>();
    const auto* deleteAnswer = signal.as<ChatSignal::DeleteAnswer>();
    if (!friendRequest && !deleteRequest && !deleteAnswer) return;
    // Requests and answers are the service's lines: one that a member sealed is forged.
    if (!serviceWrote(message)) return;
    const Conversation& chat = book_.withMember(from);
    const QString lineId = QStringLiteral("r") + QString::number(message.id);
    // A repeated message stops before friendRequestCame could be called a second time.
    if (book_.findLine(chat.key(), lineId)) return;
    const Conversation conversation = chat;
    // Taken from the message, not from the line: the line of a friend request gets a read time
    // below, yet its arrival can still be news.
    const bool unread = worthNotifying(message);
    ChatLine line;
    line.id = lineId;
    line.at = message.sentAt;
    line.serverId = message.id;
    QString words;
    if (deleteRequest) {
        line.text = names_.nameOf(conversation) + QStringLiteral(" deleted your chat from the server. Delete your copy too?");
        // The id by which markDeleteRequest later finds this line. Unlike the other two kinds, the
        // line gets no read time.
        line.editExtras().deleteRequestId = deleteRequest->ids.id;
        words = line.text;
    } else if (deleteAnswer) {
        // An answer leaves words empty, so it adds its line without sound or notice.
        const bool both = deleteAnswer->deleted;
        line.text = names_.nameOf(conversation) + (both ? QStringLiteral(" deleted their copy too.") : QStringLiteral(" kept their copy."));
        line.notice = true;
        line.readAt = message.sentAt;
    } else {
        line.text = QStringLiteral("They asked to be your Velto One friend.");
        line.editExtras().friendRequestId = friendRequest->id;
        line.readAt = message.sentAt;
        words = QStringLiteral("Sent you a friend request");
        // The hook is for requests arriving now; an old one only shows its line.
        if (!message.backlog && hooks_.friendRequestCame) hooks_.friendRequestCame(from);
    }
    book_.add(conversation, line);
    batch.change(key);
    if (unread && !words.isEmpty()) {
        batch.announce(key);
        batch.notify(from, message.id, words);
    }
}

// Each listener is called even if one before it threw. The exception must stay in here: the line
// is already in the book, and route() would otherwise report the message as failed and hold the
// cursor back.
void LineReceiver::tellLineListeners(const QString& key, const ServerMessage& message) {
    for (const auto& listener : takers_.lineListeners) {
        try {
            listener(key, message);
        } catch (...) {
            debugLine(QStringLiteral("line listener: ") + errorText(std::current_exception()));
        }
    }
}

// Tells senders how far their messages have arrived. DeliveryReceipt::due picks the senders and
// ids, and receiptsSent_ keeps the last id sent to each: after 50 for sender 7, a due 48 is
// skipped and 53 goes out.
void LineReceiver::sendDeliveryReceipts(const QList<ServerMessage>& messages) {
    if (!account_.signedIn()) return;
    QList<DeliveryRecord> records;
    for (const ServerMessage& message : messages) {
        records.append(DeliveryRecord{message.backlog, message.body, message.fromUserId, groupIdOf(message), message.id});
    }
    for (const auto& [sender, id] : DeliveryReceipt::due(records, account_.me())) {
        const auto sent = receiptsSent_.find(sender);
        if (sent != receiptsSent_.end() && sent->second >= id) continue;
        // Noted before the send starts, so a batch arriving meanwhile does not send the same
        // receipt again.
        receiptsSent_[sender] = id;
        // The values are passed as parameters, not captured: the coroutine frame keeps its
        // parameters, while the lambda object with its captures ends with this statement. The body
        // for id 53 is "BWDLVR1 53".
        startTask(QStringLiteral("delivered"), [](ChatCalls& service, qint64 to, QString body, QString token) -> QCoro::Task<> {
            co_await service.send(to, body, token);
        }(calls_, sender, QStringLiteral("BWDLVR1 ") + QString::number(id), account_.token()));
    }
}

// Marks the request's line as answered with "kept" and says whether a line changed. A line that
// already has an answer keeps it, so a repeated call returns false.
bool LineReceiver::markDeleteRequest(const QString& key, qint64 requestId) {
    const Conversation* conversation = book_.find(key);
    if (!conversation) return false;
    return book_.changeLines(
        *conversation, [&](const ChatLine& line) { return line.extras().deleteRequestId == requestId && !line.extras().deleteRequestAnswer; },
        [](const ChatLine& line) -> std::optional<ChatLine> {
            ChatLine answered = line;
            answered.editExtras().deleteRequestAnswer = QStringLiteral("kept");
            return answered;
        });
}

// Replaces a line's reactions with the service's. Failures end in a debug line and do not reach
// the caller, so it can run as a task of its own. The key is taken by value because the coroutine
// may outlive the batch it came from.
QCoro::Task<> LineReceiver::refreshReactions(QString key, qint64 serverId) {
    auto reading = attempt([&]() -> QCoro::Task<> {
        auto asking = calls_.reactions(serverId, account_.token());
        const QList<ChatReaction> reactions = co_await asking;
        // Looked up only after the answer has come, as the chat may have been forgotten during the
        // wait.
        const Conversation* conversation = book_.find(key);
        if (!conversation) co_return;
        const bool changed = book_.changeLines(
            *conversation, [&](const ChatLine& line) { return line.serverId == serverId; },
            [&](const ChatLine& line) -> std::optional<ChatLine> {
                ChatLine updated = line;
                updated.reactions = reactions;
                return updated;
            });
        if (changed) {
            events_.notice();
            events_.keep();
        }
    });
    if (const Attempt<> read = co_await reading; !read) debugLine(QStringLiteral("reactions: ") + errorText(read.failure()));
}

}  // namespace velto
