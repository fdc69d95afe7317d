// Scheduled and delayed lines: merging the service's list of waiting messages into the chats,
// following each due line until the service sent or dropped it, and the actions on a waiting
// line (edit, cancel, send now, merge several into one).
#include "chat_simple/src/engine/velto_chat.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <algorithm>

namespace velto {

namespace {

constexpr std::chrono::seconds checkEvery{30};

// The line a quote names: the one still held in the chat, else one made back from the quote.
ChatLine quotedBy(const Conversation* conversation, const ChatReply& reply) {
    if (conversation) {
        for (const ChatLine& line : conversation->lines()) {
            // Zero means no server id, so without that check a quote of an unsent line would match
            // the first other unsent line.
            if (line.id == reply.lineId || (reply.serverId != 0 && line.serverId == reply.serverId)) return line;
        }
    }
    ChatLine quoted;
    quoted.id = reply.lineId;
    quoted.text = reply.text;
    quoted.serverId = reply.serverId;
    quoted.fromMe = reply.fromMe;
    return quoted;
}

// Picks the lines followDue() can ask about: the member's own, still scheduled, and with an id
// from the service to ask by.
bool waiting(const ChatLine& line) { return line.fromMe && line.status == ChatStatus::scheduled && line.scheduledId >= 1; }

// A line without a send time counts as due. That covers lines the service holds for the recipient,
// which deliver() stores without a time, so they are asked about on each pass. A line set for
// 12:00:00 is due at exactly 12:00:00.
bool due(const ChatLine& line, Timestamp now) { return !line.sendAt || !(now < *line.sendAt); }

}  // namespace

// Calling this again while the timer runs does nothing. The timer stops itself at the first tick
// that finds syncing off, and the next mergeScheduled() during syncing starts it again.
void VeltoChat::armScheduledCheck() {
    if (scheduledCheckTimer_.isActive()) return;
    scheduledCheckTimer_ = Timer::periodic(checkEvery, [this] {
        if (!syncing_) {
            scheduledCheckTimer_.cancel();
            return;
        }
        startTask(QStringLiteral("scheduled lines"), followScheduled());
    }, this);
}

QCoro::Task<> VeltoChat::mergeScheduled() {
    if (!syncing_ || !signedIn()) co_return;
    armScheduledCheck();
    co_await scheduledSync_.run();
}

// Brings the chats in line with the service's list in two steps: listed messages are added or
// refreshed, then waiting lines missing from the list are removed. A failure is logged and ends
// the pass, but changes made up to then are still announced and kept.
QCoro::Task<> VeltoChat::mergeScheduledOnce() {
    // A pass asked for during the last one finds the sync stopped or the member gone.
    if (!syncing_ || !signedIn()) co_return;
    bool changed = false;
    try {
        // Collected before the request goes out. A line scheduled while the list is on its way is
        // missing from both sets, and so isn't mistaken for a cancelled one below.
        std::set<qint64> known;
        for (const Conversation& conversation : conversationsByKey_.all()) {
            for (const ChatLine& line : conversation.lines()) {
                if (line.fromMe && line.scheduledId >= 1) known.insert(line.scheduledId);
            }
        }
        // The list may come back after a sign-out or after the engine is gone.
        auto listing = guarded(accountScope_.get(), messageService_->listScheduled(token()));
        const QList<PendingScheduled> listed = co_await listing;
        const Timestamp now = Clock::nowUtc();
        std::set<qint64> listedIds;
        for (const PendingScheduled& pending : listed) {
            const qint64 scheduledId = pending.scheduled.scheduledId;
            // Recorded ahead of the checks that skip an entry, so a message passed over here still
            // counts as listed and its line isn't removed.
            listedIds.insert(scheduledId);
            if (pending.audio) continue;
            QString key;
            if (pending.groupId >= 1) {
                key = Conversation::keyForGroup(pending.groupId);
                // A group that isn't in the book is skipped, whereas a chat with a single member
                // is obtained through conversationWith().
                if (!conversationsByKey_.find(key)) continue;
            } else if (pending.to >= 1) {
                key = conversationWith(pending.to).key();
            } else {
                continue;
            }
            const Conversation conversation = *conversationsByKey_.find(key);
            const ChatLine* match = nullptr;
            for (const ChatLine& line : conversation.lines()) {
                if (!line.fromMe) continue;
                // The client id finds a line whose send is still under way and has no scheduled id
                // yet. Without it, the same message would be added a second time.
                if (line.scheduledId == scheduledId || (!pending.clientId.isEmpty() && line.clientId == pending.clientId)) match = &line;
            }
            if (!match) {
                Conversation target = conversation;
                // The thread is stored before the line, so the line doesn't point at a thread its
                // chat can't name. The result of put() becomes the target, because the add() below
                // builds on the conversation it is given and would otherwise drop the new thread.
                if (pending.threadId && !conversation.threadById(*pending.threadId)) {
                    const QString name = pending.threadName.trimmed();
                    QList<ChatThread> threads = conversation.fields().threads;
                    threads.append(ChatThread{*pending.threadId, name.isEmpty() ? QStringLiteral("Thread") : name});
                    ConversationChanges changes;
                    changes.threads = threads;
                    target = conversationsByKey_.put(conversation.copyWith(changes));
                }
                ChatLine line;
                // Built from the scheduled id, so 42 gives "sched42" and the same message gets the
                // same line id whenever it is merged.
                line.id = QStringLiteral("sched") + QString::number(scheduledId);
                line.text = pending.body;
                line.at = pending.createdAt;
                line.fromMe = true;
                line.status = ChatStatus::scheduled;
                if (pending.replyTo >= 1) {
                    const ChatLine* quoted = nullptr;
                    for (const ChatLine& held : target.lines()) {
                        if (held.serverId == pending.replyTo) quoted = &held;
                    }
                    // The quote is filled in only if the chat holds the quoted line; otherwise the
                    // line shows no quote.
                    if (quoted) line.replyTo = ChatReply::of(*quoted);
                }
                line.sendAt = pending.scheduled.sendAt;
                line.scheduledId = scheduledId;
                line.held = pending.scheduled.held;
                line.heldDetail = pending.scheduled.detail;
                if (pending.threadId) line.threads = {*pending.threadId};
                line.hidden = pending.hidden;
                line.addTo = pending.addTo;
                line.fromUserId = target.groupId() >= 1 ? me() : 0;
                line.clientId = pending.clientId;
                add(target, line);
                changed = true;
                continue;
            }
            // A matched line in another state, such as sending or failed, is left alone: its own
            // delivery decides what becomes of it.
            if (match->status != ChatStatus::scheduled) continue;
            // Nothing differs, so a pass over an unchanged list causes no notice.
            if (match->text == pending.body && match->scheduledId == scheduledId && match->sendAt == pending.scheduled.sendAt) continue;
            const QString matchId = match->id;
            putLine(key, matchId, [&](const ChatLine& line) -> std::optional<ChatLine> {
                ChatLine taken = line;
                taken.text = pending.body;
                taken.scheduledId = scheduledId;
                taken.sendAt = pending.scheduled.sendAt;
                return taken;
            });
            changed = true;
        }
        // Waiting lines the service no longer lists before their time were cancelled elsewhere.
        for (const Conversation& conversation : std::vector<Conversation>(conversationsByKey_.all())) {
            const bool removed = changeLines(
                conversation,
                [&](const ChatLine& line) {
                    return line.fromMe && line.status == ChatStatus::scheduled && line.scheduledId >= 1 &&
                           known.count(line.scheduledId) && !listedIds.count(line.scheduledId) &&
                           (!line.sendAt || now < *line.sendAt) && !line.audio;
                },
                [](const ChatLine&) -> std::optional<ChatLine> { return std::nullopt; });
            changed = changed || removed;
        }
    } catch (const OwnerGone&) {
        // Must not reach the catch below: once the owner is gone, the code after the try block may
        // not touch the engine's members.
        throw;
    } catch (...) {
        debugLine(QStringLiteral("delayed messages: ") + errorText(std::current_exception()));
    }
    if (changed) {
        notifyListeners();
        keep();
    }
}

// Asks the service about each due line in turn. A sent line is settled under its new server id,
// one the service no longer knows becomes failed, and any other answer or error leaves it waiting
// for a later pass.
QCoro::Task<> VeltoChat::followDue() {
    if (!syncing_ || !signedIn()) co_return;
    const Timestamp now = Clock::nowUtc();
    // Keys and ids are copied out first, because the chats can change during each await and
    // pointers into them would not last.
    std::vector<std::tuple<QString, QString, qint64>> dueLines;
    for (const Conversation& conversation : conversationsByKey_.all()) {
        for (const ChatLine& line : conversation.lines()) {
            if (waiting(line) && due(line, now)) dueLines.emplace_back(conversation.key(), line.id, line.scheduledId);
        }
    }
    for (const auto& [key, lineId, scheduledId] : dueLines) {
        try {
            auto asking = guarded(accountScope_.get(), messageService_->scheduled(scheduledId, token()));
            const ScheduledSend answer = co_await asking;
            if (answer.sent && answer.id >= 1) {
                settle(key, lineId, answer.id, std::nullopt, std::nullopt);
                notifyListeners();
                keep();
            }
        } catch (const ApiException& error) {
            // Another status says nothing about the line itself, so it stays as it is and the loop
            // goes on.
            if (error.status != 404) continue;
            putLine(key, lineId, [](const ChatLine& line) -> std::optional<ChatLine> {
                ChatLine cancelled = line;
                cancelled.status = ChatStatus::failed;
                cancelled.heldDetail = QStringLiteral("Cancelled");
                return cancelled;
            });
            notifyListeners();
        } catch (const OwnerGone&) {
            throw;
        } catch (...) {
        }
    }
}

// Returns true when the message is no longer waiting at the service. A 404 counts as done, since
// there is nothing left to cancel; a 409 returns false and leaves the line in place; other errors
// go to the caller.
QCoro::Task<bool> VeltoChat::cancelDelayed(QString key, QString lineId) {
    const ChatLine* line = findLine(key, lineId);
    if (!line || line->scheduledId <= 0) co_return false;
    try {
        auto cancelling = messageService_->cancelScheduled(line->scheduledId, token());
        co_await cancelling;
    } catch (const ApiException& error) {
        if (error.status == 409) co_return false;
        if (error.status != 404) throw;
    }
    putLine(key, lineId, [](const ChatLine&) -> std::optional<ChatLine> { return std::nullopt; });
    notifyListeners();
    keep();
    co_return true;
}

// The chat shows the new text only after the service has accepted it. A 409 returns false with the
// old text kept. Unlike in cancelDelayed(), a 404 is thrown to the caller.
QCoro::Task<bool> VeltoChat::editDelayed(QString key, QString lineId, QString text) {
    const ChatLine* line = findLine(key, lineId);
    if (!line || line->scheduledId <= 0) co_return false;
    const QString body = text.trimmed();
    try {
        auto editing = messageService_->editScheduled(body, line->scheduledId, lockTo(key), token());
        co_await editing;
    } catch (const ApiException& error) {
        if (error.status == 409) co_return false;
        throw;
    }
    updateLine(key, lineId, [&](const ChatLine& held) -> std::optional<ChatLine> {
        ChatLine edited = held;
        edited.text = body;
        return edited;
    });
    co_return true;
}

QCoro::Task<> VeltoChat::sendDelayedNow(QString key, QString lineId) {
    const ChatLine* found = findLine(key, lineId);
    if (!found) co_return;
    // Copied, because a successful cancel removes the line from the chat and the rest still needs
    // its text and options.
    const ChatLine line = *found;
    auto cancelling = cancelDelayed(key, lineId);
    // The cancel comes first: if the service refuses it, nothing is sent, so the message can't go
    // out both now and at its old time.
    if (!co_await cancelling) co_return;
    ChatSendOptions options;
    options.hidden = line.hidden;
    options.addTo = line.addTo;
    // Keeps send() from asking for an automatic delay, which would schedule the line again.
    options.now = true;
    // The line keeps its thread (a disappearing line stays disappearing), and a private
    // answer in a group stays private to the member it answers.
    const Conversation* conversation = conversationsByKey_.find(key);
    if (conversation && !line.threads.isEmpty()) options.thread = conversation->threadById(line.threads.first());
    options.audience = line.audience;
    if (line.replyTo) options.replyTo = quotedBy(conversation, *line.replyTo);
    auto sending = send(key, line.text, options);
    co_await sending;
}

// Joins the texts into the line keepId and cancels the rest, returning how many were merged into
// it. For A, B and C with B kept, B becomes A, B and C in order of send time, A and C are
// cancelled, and the result is 2. The count takes keepId to be one of lineIds.
QCoro::Task<int> VeltoChat::mergeDelayed(QString key, QStringList lineIds, QString keepId) {
    std::vector<ChatLine> taken;
    for (const QString& id : lineIds) {
        // Ids the chat doesn't hold are passed over and don't enter the count.
        if (const ChatLine* line = findLine(key, id)) taken.push_back(*line);
    }
    std::stable_sort(taken.begin(), taken.end(),
                     [](const ChatLine& a, const ChatLine& b) { return a.sendAt.value_or(a.at) < b.sendAt.value_or(b.at); });
    auto joined = [](const std::vector<ChatLine>& lines) {
        QStringList texts;
        for (const ChatLine& line : lines) {
            // Blank texts are left out, so they don't leave empty paragraphs in the joined text.
            if (!line.text.trimmed().isEmpty()) texts.append(line.text.trimmed());
        }
        return texts.join(QStringLiteral("\n\n"));
    };
    // Editing before cancelling means a refused edit leaves the other lines untouched, and no text
    // is lost.
    auto editing = editDelayed(key, keepId, joined(taken));
    if (!co_await editing) co_return 0;
    QStringList leftBehind;
    for (const ChatLine& line : taken) {
        if (line.id == keepId) continue;
        auto cancelling = cancelDelayed(key, line.id);
        if (!co_await cancelling) leftBehind.append(line.id);
    }
    if (!leftBehind.isEmpty()) {
        std::vector<ChatLine> merged;
        for (const ChatLine& line : taken) {
            if (!leftBehind.contains(line.id)) merged.push_back(line);
        }
        // A line that couldn't be cancelled still goes out by itself, so its text is taken back
        // out of the kept line. If C stays behind, B becomes A and B, and the result is 3 - 1 - 1
        // = 1.
        auto again = editDelayed(key, keepId, joined(merged));
        co_await again;
    }
    co_return int(taken.size()) - int(leftBehind.size()) - 1;
}

}  // namespace velto
