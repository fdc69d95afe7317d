// Sending text lines: the local line, one delivery attempt, and the retries while the service
// cannot take the line for a while.
#include "chat_simple/src/engine/velto_chat.h"

#include "api_client/src/device_id.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

namespace velto {

namespace {

const QString selfKey = QStringLiteral("self");
const QString waitingToSend = QStringLiteral("Waiting to send");
// Seven days, or 604800 seconds, counted from the time of the line and not from its last attempt.
constexpr qint64 retryForSeconds = 7 * 24 * 3600;

// The wait doubles from 10 seconds up to 160 and then stays at 300. Attempt 1 waits 10 seconds,
// attempt 3 waits 40, and attempt 9 is clamped to 6 and waits 300. The clamp also keeps the index
// inside the table.
std::chrono::milliseconds retryWait(int attempt) {
    static constexpr std::chrono::seconds waits[] = {std::chrono::seconds(10), std::chrono::seconds(20),
                                                     std::chrono::seconds(40), std::chrono::seconds(80),
                                                     std::chrono::seconds(160), std::chrono::seconds(300)};
    return waits[std::clamp(attempt, 1, 6) - 1];
}

// An unreachable service, a rate limit or a 503 is worth a retry after any number of attempts.
// Other server errors get four: a 500 on attempt 4 is retried, on attempt 5 it isn't. Remaining
// refusals would meet the same answer again and fail at once.
bool retried(const ApiException& error, int attempt) {
    if (error.kind == ApiError::unreachable || error.kind == ApiError::rateLimited) return true;
    return error.status == 503 || (error.status >= 500 && attempt <= 4);
}

MessageTarget targetOf(const Conversation& conversation, qint64 me) {
    // The self chat is addressed by the member's own id; the others use the text or number their
    // conversation gives.
    if (conversation.isSelf()) return me;
    const auto to = conversation.to();
    if (const auto* text = std::get_if<QString>(&to)) return *text;
    return std::get<qint64>(to);
}

}  // namespace

// The counter tells apart two ids made within the same microsecond.
QString VeltoChat::localId() {
    return QStringLiteral("l%1-%2").arg(Clock::nowUtc().micros()).arg(localIdCount_++);
}

// Gives lines that stay on this device a server id of their own. Negative values can't clash with
// the positive ids of the service, and deliver() uses the sign to leave such lines alone.
qint64 VeltoChat::localServerId() {
    qint64 id = -Clock::nowUtc().micros();
    // Keeps the ids strictly falling even if the clock stands still or goes back. With -1000 given
    // last and the clock yielding -1000 again, the next id is -1001.
    if (lastLocalServerId_ != 0 && id >= lastLocalServerId_) id = lastLocalServerId_ - 1;
    lastLocalServerId_ = id;
    return id;
}

// Notifies whether or not the change altered anything; keepIt set to false leaves out keep()
// alone.
void VeltoChat::updateLine(const QString& key, const QString& lineId,
                           const std::function<std::optional<ChatLine>(const ChatLine&)>& change, bool keepIt) {
    book_.putLine(key, lineId, change);
    notifyListeners();
    if (keepIt) keep();
}

ChatLine VeltoChat::keepHere(const Conversation& conversation, const ChatLine& line) {
    // Prefers the stored conversation over the one passed in, so lines added to the chat since
    // that copy was taken aren't overwritten.
    const Conversation* stored = book_.find(conversation.key());
    book_.add(stored ? *stored : conversation, line);
    notifyListeners();
    keep();
    return line;
}

QCoro::Task<std::optional<ChatLine>> VeltoChat::sendTo(qint64 userId, QString text) {
    const QString key = conversationWith(userId).key();
    co_return co_await send(key, text);
}

QCoro::Task<std::optional<ChatLine>> VeltoChat::sendToOtherDevices(QString text) {
    // Comes first because send() returns nothing when the book has no chat under selfKey.
    yourself();
    ChatSendOptions options;
    options.thread = ChatThread{ChatThread::otherDevices, QStringLiteral("To Your Other Devices")};
    co_return co_await send(selfKey, text, options);
}

// Puts a local line in the chat, then makes the first delivery attempt. Returns nothing for a
// blank text or an unknown chat. Otherwise the caller gets the line as it was created, so for a
// line that went to the service the outcome has to be read from the book by its id.
QCoro::Task<std::optional<ChatLine>> VeltoChat::send(QString key, QString text, ChatSendOptions options) {
    const QString body = MessageService::fitBody(text.trimmed());
    const Conversation* found = book_.find(key);
    if (body.isEmpty() || !found) co_return std::nullopt;
    const Conversation conversation = *found;
    const bool privateAnswer = conversation.groupId() >= 1 &&
                               (options.audience == QLatin1String("pair") || options.audience == QLatin1String("private"));
    // A private answer goes out without delay, even if the caller asked for one: deliver() hands
    // the audience to the service only for lines without a send time.
    if (privateAnswer) {
        options.now = true;
        options.delay.reset();
    }
    ChatLine line;
    line.id = localId();
    line.text = body;
    line.at = Clock::nowUtc();
    line.fromMe = true;
    if (options.replyTo) line.replyTo = ChatReply::of(*options.replyTo);
    line.addTo = options.addTo;
    if (conversation.isHere()) {
        // Nothing is sent from this chat, so the line is finished as soon as it is stored.
        line.status = ChatStatus::sent;
        line.serverId = localServerId();
        co_return keepHere(conversation, line);
    }
    std::optional<std::chrono::milliseconds> delay = options.delay;
    // The automatic delay applies only when the caller neither set a delay nor asked to send now.
    if (!options.now && !delay && hooks.autoDelayFor) delay = hooks.autoDelayFor(conversation);
    // Lines in the self chat must carry this thread, or deliver() would return without sending
    // them.
    if (conversation.isSelf()) options.thread = ChatThread{ChatThread::otherDevices, QStringLiteral("To Your Other Devices")};
    line.status = ChatStatus::sending;
    if (delay) line.sendAt = line.at.plusMillis(delay->count());
    if (options.thread) line.threads = {options.thread->id};
    if (options.thread && options.thread->id == ChatThread::disappearing) {
        // A chat set to 24 hours gives 86400 seconds, counted from writing and not from delivery.
        line.expiresAt = line.at.plusSeconds(conversation.fields().disappearHours * 3600);
    }
    line.hidden = options.hidden;
    // Made once per line and sent with each attempt, so the service can recognise a repeat of a
    // message it already took.
    line.clientId = DeviceId::generate();
    if (privateAnswer) line.audience = options.audience;
    book_.add(conversation, line);
    emit changed();  // shown at once, also while a backlog holds other notices
    co_await deliver(key, line.id);
    co_return line;
}

// Puts a failed line of the member's own back to sending and delivers it again. Lines with a
// direct attachment are turned away, as deliver() doesn't carry them.
QCoro::Task<> VeltoChat::retry(QString key, QString lineId) {
    const Conversation* conversation = book_.find(key);
    const ChatLine* line = book_.findLine(key, lineId);
    if (!conversation || !line || (line->attachment && line->attachment->direct)) co_return;
    book_.changeLines(
        *conversation, [&](const ChatLine& held) { return held.id == lineId && held.fromMe && held.status == ChatStatus::failed; },
        [](const ChatLine& held) -> std::optional<ChatLine> {
            ChatLine again = held;
            again.status = ChatStatus::sending;
            again.heldDetail.clear();
            // An existing client id is kept, since the failed attempt may have reached the service
            // under it.
            if (again.clientId.isEmpty()) again.clientId = DeviceId::generate();
            return again;
        });
    notifyListeners();
    co_await deliver(key, lineId);
}

// Makes one attempt and writes the outcome into the line: settled, scheduled, or handed to
// failed(). Returns quietly when signed out and for lines that don't go through here, such as
// those with a direct attachment or a negative server id.
QCoro::Task<> VeltoChat::deliver(QString key, QString lineId) {
    const Conversation* found = book_.find(key);
    const ChatLine* held = book_.findLine(key, lineId);
    if (!found || !held) co_return;
    // Both are copied because the book can change during the await below.
    const Conversation conversation = *found;
    const ChatLine line = *held;
    if (!signedIn() || (line.attachment && line.attachment->direct) || conversation.isHere() || line.serverId < 0) co_return;
    // A waiting retry is dropped, as this attempt takes its place and the line would otherwise be
    // sent once more.
    cancelRetry(lineId);
    if (conversation.isSelf() && !line.threads.contains(ChatThread::otherDevices)) co_return;
    // Counts from 1, as a missing entry starts at zero. The count survives while retries are
    // pending and is removed on success or final failure, so a retry by hand after that begins at
    // 1 again.
    const int attempt = ++sendAttempts_[lineId];

    TextSendOptions options;
    if (conversation.isSelf()) {
        options.thread = MessageThreadRef{ChatThread::otherDevices, otherDevicesName()};
    } else if (!line.threads.isEmpty()) {
        if (const auto thread = conversation.threadById(line.threads.first())) options.thread = MessageThreadRef{thread->id, thread->name};
    }
    // A quoted line without a server id is unknown to the service, so the line goes out without
    // the reference.
    if (line.replyTo && line.replyTo->serverId != 0) options.replyTo = line.replyTo->serverId;
    options.hidden = line.hidden;
    options.addTo = line.addTo;
    if (!line.clientId.isEmpty()) options.clientId = line.clientId;
    options.once = attempt > 1;
    const MessageTarget to = targetOf(conversation, me());
    try {
        if (!line.sendAt) {
            if (conversation.groupId() >= 1 &&
                (line.audience == QLatin1String("pair") || line.audience == QLatin1String("private"))) {
                options.audience = line.audience;
            }
            const TextSent sent = co_await transport_->sendText(to, line.text, token(), options);
            if (sent.id > 0) {
                book_.settle(key, lineId, sent.id, sent.sentAt, sent.held);
                // settle() doesn't take the audience, so it is written afterwards. The line is
                // still found, because settle() keeps its local id.
                if (conversation.groupId() >= 1 && (sent.audience != line.audience || sent.audienceWith != line.audienceWith)) {
                    book_.putLine(key, lineId, [&](const ChatLine& settled) -> std::optional<ChatLine> {
                        ChatLine changed = settled;
                        changed.audience = sent.audience;
                        changed.audienceWith = sent.audienceWith;
                        return changed;
                    });
                }
            } else if (sent.scheduled) {
                const ScheduledSend scheduled = *sent.scheduled;
                // The service took the line but holds it back. It becomes scheduled without a send
                // time, which makes followDue() ask about it on each pass until it is sent.
                book_.putLine(key, lineId, [&](const ChatLine& waiting) -> std::optional<ChatLine> {
                    ChatLine changed = waiting;
                    changed.status = ChatStatus::scheduled;
                    changed.scheduledId = scheduled.scheduledId;
                    changed.held = scheduled.held.value_or(QStringLiteral("held"));
                    changed.heldDetail = scheduled.detail;
                    return changed;
                });
            }
        } else {
            // Worked out anew for each attempt, so a retry doesn't push the line later. With 60
            // seconds of delay and a retry after 20, the service is asked to wait 40000
            // milliseconds.
            const auto left = std::chrono::milliseconds((line.sendAt->micros() - Clock::nowUtc().micros()) / 1000);
            const ScheduledSend scheduled = co_await transport_->sendDelayed(to, line.text, left, token(), options);
            if (scheduled.sent && scheduled.id > 0) {
                book_.settle(key, lineId, scheduled.id, std::nullopt, std::nullopt);
            } else {
                book_.putLine(key, lineId, [&](const ChatLine& waiting) -> std::optional<ChatLine> {
                    ChatLine changed = waiting;
                    changed.status = ChatStatus::scheduled;
                    changed.scheduledId = scheduled.scheduledId;
                    // The service's time wins over the local one, which stays if the answer has
                    // none.
                    changed.sendAt = scheduled.sendAt ? scheduled.sendAt : waiting.sendAt;
                    return changed;
                });
            }
        }
        sendAttempts_.remove(lineId);
    } catch (...) {
        failed(key, lineId, attempt, std::current_exception());
    }
    notifyListeners();
    keep();
}

// Decides whether a failed attempt is tried again or ends the line. A retry leaves the status at
// sending and shows the waiting text; otherwise the line becomes failed with the reason as its
// detail.
void VeltoChat::failed(const QString& key, const QString& lineId, int attempt, std::exception_ptr error) {
    const ChatLine* held = book_.findLine(key, lineId);
    QString detail;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& refusal) {
        const Conversation* conversation = book_.find(key);
        // Starting this task doesn't decide the line's fate: the refusal still goes through the
        // retry check below.
        if (hooks.isAppearOfflineRefusal && hooks.isAppearOfflineRefusal(refusal) && hooks.appearOfflineRefusedBy) {
            startTask(QStringLiteral("appear offline"), hooks.appearOfflineRefusedBy(conversation ? conversation->userId() : 0));
        }
        const bool young = held && Clock::nowUtc() < held->at.plusSeconds(retryForSeconds);
        // Repeating a send requires dedupes_ and a client id, since the failed attempt may have
        // arrived after all and a repeat could then show up twice. A line older than seven days,
        // or one no longer in the chat, isn't retried.
        if (dedupes_ && held && !held->clientId.isEmpty() && young && retried(refusal, attempt)) {
            // A wait named by the service goes before the one from the table.
            const std::chrono::milliseconds wait = refusal.retryAfter ? *refusal.retryAfter : retryWait(attempt);
            retryLater(key, lineId, wait);
            book_.putLine(key, lineId, [](const ChatLine& line) -> std::optional<ChatLine> {
                ChatLine waiting = line;
                waiting.heldDetail = waitingToSend;
                return waiting;
            });
            // Returns before the attempt count is removed, so the next wait grows.
            return;
        }
        detail = refusal.message;
    } catch (...) {
        detail = errorText(std::current_exception());
    }
    sendAttempts_.remove(lineId);
    book_.putLine(key, lineId, [&](const ChatLine& line) -> std::optional<ChatLine> {
        ChatLine failedLine = line;
        failedLine.status = ChatStatus::failed;
        failedLine.heldDetail = detail;
        return failedLine;
    });
}

// Keeps at most one timer per line by cancelling the earlier one. While syncing is off no timer
// starts.
void VeltoChat::retryLater(const QString& key, const QString& lineId, std::chrono::milliseconds wait) {
    cancelRetry(lineId);
    if (!syncing_) return;
    retryTimers_[lineId] = Timer::singleShot(wait, [this, key, lineId] {
        // The fired timer is taken out first, so the cancelRetry() in deliver() finds nothing to
        // cancel.
        retryTimers_.erase(lineId);
        startTask(QStringLiteral("chat send"), deliver(key, lineId));
    }, this);
}

}  // namespace velto
