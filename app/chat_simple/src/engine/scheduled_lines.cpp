/*
 * Keeps the chat lines that wait at the service for their send time in step with the service's own
 * list. A merge fetches that list, adds or updates the lines it names and drops the waiting ones
 * that are gone from it; it also starts a periodic check that asks about each line whose time has
 * come and settles or fails it. Cancelling, editing, sending at once and joining lines go to the
 * service first and change the book only after it agreed. The book can change during any await, so
 * lines are looked up again by chat key and line id afterwards.
 */
#include "chat_simple/src/engine/scheduled_lines.h"

#include "chat_simple/src/engine/line_sender.h"
#include "chat_simple/src/engine/lock_target.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <algorithm>

namespace velto {

namespace {

// A line that falls due just after a check is asked about only at the next one, up to 30 s later.
constexpr std::chrono::seconds checkEvery{30};

// The line a quote names: the one still held in the chat, else one made back from the quote.
ChatLine quotedBy(const Conversation* conversation, const ChatReply& reply) {
    // A server id of 0 means the quote has none, so it is not compared; otherwise the quote would
    // match any line that also has 0.
    if (conversation) {
        for (const ChatLine& line : conversation->lines()) {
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

bool waiting(const ChatLine& line) { return line.fromMe && line.status == ChatStatus::scheduled && line.extras().scheduledId >= 1; }

// A line without a send time counts as due, and so does one whose time is exactly now.
bool due(const ChatLine& line, Timestamp now) { return !line.extras().sendAt || !(now < *line.extras().sendAt); }

}  // namespace

void ScheduledLines::armCheck() {
    // Each merge comes through here, so a running timer is left alone rather than started over.
    // The timer ends itself at the first tick that finds the sync stopped; a later merge arms it
    // again.
    if (checkTimer_.isActive()) return;
    checkTimer_ = Timer::periodic(checkEvery, [this] {
        if (!sync_.running()) {
            checkTimer_.cancel();
            return;
        }
        startTask(QStringLiteral("scheduled lines"), followDue());
    });
}

QCoro::Task<> ScheduledLines::merge() {
    if (!sync_.running() || !account_.signedIn()) co_return;
    armCheck();
    co_await mergeRun_.run();
}

QCoro::Task<> ScheduledLines::mergeOnce() {
    // A pass asked for during the last one finds the sync stopped or the member gone.
    if (!sync_.running() || !account_.signedIn()) co_return;
    bool changed = false;
    auto merging = attempt([&]() -> QCoro::Task<> {
        // Collected before the request goes out: a line scheduled while the answer is under way is
        // not in this set, so its absence from the list does not get it dropped.
        std::set<qint64> known;
        for (const Conversation& conversation : book_.all()) {
            for (const ChatLine& line : conversation.lines()) {
                if (line.fromMe && line.extras().scheduledId >= 1) known.insert(line.extras().scheduledId);
            }
        }
        // The list may come back after a sign-out or after the engine is gone.
        auto listing = guarded(account_.scope(), service_.listScheduled(account_.token()));
        const QList<PendingScheduled> listed = co_await listing;
        // Read after the answer came, so a line that fell due during the wait is not taken for
        // cancelled. Due at 12:00:05 with the answer at 12:00:06, it is left to followDue().
        const Timestamp now = Clock::nowUtc();
        std::set<qint64> listedIds;
        for (const PendingScheduled& pending : listed) {
            // Noted even when takeListed() skips the entry, because being listed is enough to keep
            // a line from being dropped.
            listedIds.insert(pending.scheduled.scheduledId);
            if (takeListed(pending)) changed = true;
        }
        if (dropCancelled(known, listedIds, now)) changed = true;
    });
    // A failed request ends the attempt before anything is compared, so it is not mistaken for an
    // empty list and no line is dropped.
    if (const Attempt<> merged = co_await merging; !merged) debugLine(QStringLiteral("delayed messages: ") + errorText(merged.failure()));
    if (changed) {
        events_.notice();
        events_.keep();
    }
}

// True only when the book was changed, which is what makes mergeOnce() give notice and store.
bool ScheduledLines::takeListed(const PendingScheduled& pending) {
    if (pending.audio) return false;
    const qint64 scheduledId = pending.scheduled.scheduledId;
    QString key;
    if (pending.groupId >= 1) {
        key = Conversation::keyForGroup(pending.groupId);
        if (!book_.find(key)) return false;
    } else if (pending.to >= 1) {
        key = book_.withMember(pending.to).key();
    } else {
        return false;
    }
    // A copy, because match points into its lines and has to stay valid while the book is being
    // changed.
    const Conversation conversation = *book_.find(key);
    const ChatLine* match = nullptr;
    for (const ChatLine& line : conversation.lines()) {
        if (!line.fromMe) continue;
        // The client id finds a line that does not hold this scheduled id yet. An empty one is
        // left out, or it would match every own line without a client id.
        if (line.extras().scheduledId == scheduledId || (!pending.clientId.isEmpty() && line.extras().clientId == pending.clientId)) match = &line;
    }
    if (!match) {
        addListed(conversation, pending);
        return true;
    }
    // A line that is already sent or failed here is not turned back into a waiting one by the
    // list.
    if (match->status != ChatStatus::scheduled) return false;
    const ChatLineExtras& schedule = match->extras();
    if (match->text == pending.body && schedule.scheduledId == scheduledId && schedule.sendAt == pending.scheduled.sendAt) return false;
    const QString matchId = match->id;
    book_.putLine(key, matchId, [&](const ChatLine& line) -> std::optional<ChatLine> {
        ChatLine taken = line;
        taken.text = pending.body;
        taken.editExtras().scheduledId = scheduledId;
        taken.editExtras().sendAt = pending.scheduled.sendAt;
        return taken;
    });
    return true;
}

void ScheduledLines::addListed(const Conversation& conversation, const PendingScheduled& pending) {
    const qint64 scheduledId = pending.scheduled.scheduledId;
    // Replaced below by what the book returns once a missing thread is added, so that the line
    // goes into the chat that has the thread.
    Conversation target = conversation;
    if (pending.threadId && !conversation.threadById(*pending.threadId)) {
        const QString name = pending.threadName.trimmed();
        QList<ChatThread> threads = conversation.fields().threads;
        threads.append(ChatThread{*pending.threadId, name.isEmpty() ? QStringLiteral("Thread") : name});
        ConversationChanges changes;
        changes.threads = threads;
        target = book_.put(conversation.copyWith(changes));
    }
    ChatLine line;
    // Derived from the scheduled id, so 42 gives "sched42" whenever the line is made from the
    // list.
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
        // When the quoted message is not held in this chat, the line is added without its quote.
        if (quoted) line.replyTo = ChatReply::of(*quoted);
    }
    line.editExtras().sendAt = pending.scheduled.sendAt;
    line.editExtras().scheduledId = scheduledId;
    line.editExtras().held = pending.scheduled.held;
    line.editExtras().heldDetail = pending.scheduled.detail;
    if (pending.threadId) line.threads = {*pending.threadId};
    line.hidden = pending.hidden;
    line.editExtras().addTo = pending.addTo;
    line.fromUserId = target.groupId() >= 1 ? account_.me() : 0;
    line.editExtras().clientId = pending.clientId;
    book_.add(target, line);
}

bool ScheduledLines::dropCancelled(const std::set<qint64>& known, const std::set<qint64>& listedIds, Timestamp now) {
    // Waiting lines the service no longer lists before their time were cancelled elsewhere.
    bool changed = false;
    // Loops over a copy, since changeLines() alters the book's chats on the way.
    for (const Conversation& conversation : std::vector<Conversation>(book_.all())) {
        const bool removed = book_.changeLines(
            conversation,
            [&](const ChatLine& line) {
                return line.fromMe && line.status == ChatStatus::scheduled && line.extras().scheduledId >= 1 &&
                       known.count(line.extras().scheduledId) && !listedIds.count(line.extras().scheduledId) &&
                       (!line.extras().sendAt || now < *line.extras().sendAt) && !line.audio;
            },
            [](const ChatLine&) -> std::optional<ChatLine> { return std::nullopt; });
        changed = changed || removed;
    }
    return changed;
}

QCoro::Task<> ScheduledLines::followDue() {
    if (!sync_.running() || !account_.signedIn()) co_return;
    const Timestamp now = Clock::nowUtc();
    // Keys and ids are copied out first, because the book may change during the awaits below and
    // references into it would not hold.
    std::vector<std::tuple<QString, QString, qint64>> dueLines;
    for (const Conversation& conversation : book_.all()) {
        for (const ChatLine& line : conversation.lines()) {
            if (waiting(line) && due(line, now)) dueLines.emplace_back(conversation.key(), line.id, line.extras().scheduledId);
        }
    }
    for (const auto& [key, lineId, scheduledId] : dueLines) {
        auto following = attempt([&]() -> QCoro::Task<> {
            auto asking = guarded(account_.scope(), service_.scheduled(scheduledId, account_.token()));
            const ScheduledSend answer = co_await asking;
            // An answer that is not sent yet changes nothing; the line is asked about again at the
            // next check.
            if (answer.sent && answer.id >= 1) {
                book_.settle(key, lineId, answer.id, std::nullopt, std::nullopt);
                events_.notice();
                events_.keep();
            }
        });
        // Only a line the service no longer knows ends as cancelled; any other failure leaves it as it is.
        const Attempt<> followed = co_await following;
        const std::optional<ApiException> refused = followed.failureAs<ApiException>();
        if (!refused || refused->status != 404) continue;
        book_.putLine(key, lineId, [](const ChatLine& line) -> std::optional<ChatLine> {
            ChatLine cancelled = line;
            cancelled.status = ChatStatus::failed;
            cancelled.editExtras().heldDetail = QStringLiteral("Cancelled");
            return cancelled;
        });
        events_.notice();
    }
}

QCoro::Task<bool> ScheduledLines::cancel(QString key, QString lineId) {
    // The pointer is used only until the first await; after that the line is reached by key and
    // id.
    const ChatLine* line = book_.findLine(key, lineId);
    if (!line || line->extras().scheduledId <= 0) co_return false;
    try {
        auto cancelling = service_.cancelScheduled(line->extras().scheduledId, account_.token());
        co_await cancelling;
    } catch (const ApiException& error) {
        // 409 leaves the line in place and reports false. 404 means the service has no such line
        // any more, so it is removed here as after a successful cancel. Other errors go to the
        // caller.
        if (error.status == 409) co_return false;
        if (error.status != 404) throw;
    }
    book_.putLine(key, lineId, [](const ChatLine&) -> std::optional<ChatLine> { return std::nullopt; });
    events_.notice();
    events_.keep();
    co_return true;
}

QCoro::Task<bool> ScheduledLines::edit(QString key, QString lineId, QString text) {
    const ChatLine* line = book_.findLine(key, lineId);
    if (!line || line->extras().scheduledId <= 0) co_return false;
    const QString body = text.trimmed();
    try {
        auto editing = service_.editScheduled(body, line->extras().scheduledId, lockTargetIn(book_, key, account_.me()), account_.token());
        co_await editing;
    } catch (const ApiException& error) {
        // Unlike in cancel(), a 404 is passed on to the caller too, and the held text stays as it
        // was.
        if (error.status == 409) co_return false;
        throw;
    }
    book_.putLine(key, lineId, [&](const ChatLine& held) -> std::optional<ChatLine> {
        ChatLine edited = held;
        edited.text = body;
        return edited;
    });
    events_.notice();
    events_.keep();
    co_return true;
}

QCoro::Task<> ScheduledLines::sendNow(QString key, QString lineId) {
    const ChatLine* found = book_.findLine(key, lineId);
    if (!found) co_return;
    // Copied because a successful cancel() removes the line from the book, while its text and
    // options are still needed for the send.
    const ChatLine line = *found;
    auto cancelling = cancel(key, lineId);
    // The scheduled message has to be gone before the text is sent anew, or it could arrive twice.
    // A refused cancel therefore sends nothing.
    if (!co_await cancelling) co_return;
    ChatSendOptions options;
    options.hidden = line.hidden;
    options.addTo = line.extras().addTo;
    options.now = true;
    // The line keeps its thread (a disappearing line stays disappearing), and a private
    // answer in a group stays private to the member it answers.
    const Conversation* conversation = book_.find(key);
    if (conversation && !line.threads.isEmpty()) options.thread = conversation->threadById(line.threads.first());
    options.audience = line.extras().audience;
    if (line.replyTo) options.replyTo = quotedBy(conversation, *line.replyTo);
    auto sending = lines_.send(key, line.text, options);
    co_await sending;
}

QCoro::Task<int> ScheduledLines::mergeLines(QString key, QStringList lineIds, QString keepId) {
    // Taken in the chat's order, so that lines due at the same moment keep the order they
    // were written in.
    std::vector<ChatLine> taken;
    if (const Conversation* conversation = book_.find(key)) {
        for (const ChatLine& line : conversation->lines()) {
            if (lineIds.contains(line.id)) taken.push_back(line);
        }
    }
    // Earliest send time first; a line without one is placed by its own time.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const ChatLine& a, const ChatLine& b) { return a.extras().sendAt.value_or(a.at) < b.extras().sendAt.value_or(b.at); });
    auto joined = [](const std::vector<ChatLine>& lines) {
        QStringList texts;
        for (const ChatLine& line : lines) {
            if (!line.text.trimmed().isEmpty()) texts.append(line.text.trimmed());
        }
        return texts.join(QStringLiteral("\n\n"));
    };
    // The kept line gets the whole text before the others are cancelled, so their words are
    // already at the service when they go. If this edit is refused, nothing has been cancelled and
    // the result is 0.
    auto editing = edit(key, keepId, joined(taken));
    if (!co_await editing) co_return 0;
    QStringList leftBehind;
    for (const ChatLine& line : taken) {
        if (line.id == keepId) continue;
        auto cancelling = cancel(key, line.id);
        // A line that could not be cancelled still stands on its own, so the second edit takes its
        // text out of the kept line again.
        if (!co_await cancelling) leftBehind.append(line.id);
    }
    if (!leftBehind.isEmpty()) {
        std::vector<ChatLine> merged;
        for (const ChatLine& line : taken) {
            if (!leftBehind.contains(line.id)) merged.push_back(line);
        }
        auto again = edit(key, keepId, joined(merged));
        co_await again;
    }
    // Counts the lines that went into the kept one: three taken with one left behind gives 3 - 1 -
    // 1 = 1.
    co_return int(taken.size()) - int(leftBehind.size()) - 1;
}

}  // namespace velto
