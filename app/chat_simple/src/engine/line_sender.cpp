/*
 * Puts own text lines into the book, hands them to the transport and writes the outcome back onto
 * the line as settled, scheduled or failed. Sending and retrying by hand both end in deliver,
 * which finds the line again by chat key and line id, so a line that is gone meanwhile is simply
 * not sent. A failure that may pass schedules deliver again through the shared retries, with the
 * same client id and a rising attempt count. Lines of a chat kept on this device are stored at
 * once and never reach the transport.
 */
#include "chat_simple/src/engine/line_sender.h"

#include "api_client/src/api_exception.h"
#include "api_client/src/device_id.h"
#include "chat_simple/src/server/message_service.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <algorithm>

namespace velto {

namespace {

const QString waitingToSend = QStringLiteral("Waiting to send");
// Seven days, counted from the line's own time and not from the last try.
constexpr qint64 retryForSeconds = 7 * 24 * 3600;

std::chrono::milliseconds retryWait(int attempt) {
    static constexpr std::chrono::seconds waits[] = {std::chrono::seconds(10), std::chrono::seconds(20),
                                                     std::chrono::seconds(40), std::chrono::seconds(80),
                                                     std::chrono::seconds(160), std::chrono::seconds(300)};
    // The first failed try waits 10 seconds, the third 40, and the sixth and all later ones 300.
    // The clamp keeps the index within the table.
    return waits[std::clamp(attempt, 1, 6) - 1];
}

// No connection, rate limiting and status 503 are tried again at any attempt. Other server errors
// get four: a 500 at attempt 4 is retried, at attempt 5 it is final. Other refusals are final at
// once.
bool retried(const ApiException& error, int attempt) {
    if (error.kind == ApiError::unreachable || error.kind == ApiError::rateLimited) return true;
    return error.status == 503 || (error.status >= 500 && attempt <= 4);
}

MessageTarget targetOf(const Conversation& conversation, qint64 me) {
    if (conversation.isSelf()) return me;
    const auto to = conversation.to();
    if (const auto* text = std::get_if<QString>(&to)) return *text;
    return std::get<qint64>(to);
}

}  // namespace

LineSender::LineSender(ConversationBook& book, MessageTransport& transport, MessageService& service, ScheduledCalls& scheduled,
                       AccountSession& account, ChatEvents& events, const ChatHooks& hooks, const SyncState& sync,
                       LineRetries& retries, const SystemMessages& system, const QSet<QString>& selfieChats,
                       const FileSender::Locks& locks, const std::vector<FileSender::SentListener>& sentListeners, QObject* owner)
    : book_(book),
      transport_(transport),
      account_(account),
      events_(events),
      hooks_(hooks),
      sync_(sync),
      retries_(retries),
      system_(system),
      owner_(owner),
      files_(book, service, *this, account, events, system, selfieChats, locks, sentListeners),
      scheduled_(book, scheduled, account, events, sync, *this) {}

// Gives nothing when the text is empty after trimming or the chat is unknown. The parameters are
// taken by value because the coroutine runs on after the caller's own strings may be gone.
QCoro::Task<std::optional<ChatLine>> LineSender::send(QString key, QString text, ChatSendOptions options) {
    const QString body = MessageService::fitBody(text.trimmed());
    const Conversation* found = book_.find(key);
    if (body.isEmpty() || !found) co_return std::nullopt;
    const Conversation conversation = *found;
    const bool privateAnswer = conversation.groupId() >= 1 &&
                               (options.audience == QLatin1String("pair") || options.audience == QLatin1String("private"));
    // Such an answer must go at once: deliver passes the audience on only for a line without a
    // send time, so a delay would lose it.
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
    line.editExtras().addTo = options.addTo;
    if (conversation.isHere()) {
        line.status = ChatStatus::sent;
        line.serverId = localServerId();
        co_return keepHere(conversation, line);
    }
    std::optional<std::chrono::milliseconds> delay = options.delay;
    // `now` wins over everything, then comes a delay given by the caller, and the chat's automatic
    // delay is asked for last.
    if (!options.now && !delay && hooks_.autoDelayFor) delay = hooks_.autoDelayFor(conversation);
    if (conversation.isSelf()) options.thread = ChatThread{ChatThread::otherDevices, QStringLiteral("To Your Other Devices")};
    line.status = ChatStatus::sending;
    if (delay) line.editExtras().sendAt = line.at.plusMillis(delay->count());
    if (options.thread) line.threads = {options.thread->id};
    if (options.thread && options.thread->id == ChatThread::disappearing) {
        // The setting is in hours: 24 gives an expiry 86400 seconds after the line's time.
        line.editExtras().expiresAt = line.at.plusSeconds(conversation.fields().disappearHours * 3600);
    }
    line.hidden = options.hidden;
    // Made once and kept with the line, so that each later try carries the same id. Without one,
    // failed does not schedule another try.
    line.editExtras().clientId = DeviceId::generate();
    if (privateAnswer) line.editExtras().audience = options.audience;
    // The line has to be in the book before deliver runs, because deliver looks it up there.
    book_.add(conversation, line);
    events_.changed();  // shown at once, also while a backlog holds other notices
    co_await deliver(key, line.id);
    // This is the line as it was before delivery. Its server id and final status are only in the
    // book.
    co_return line;
}

ChatLine LineSender::keepHere(const Conversation& conversation, const ChatLine& line) {
    const Conversation* stored = book_.find(conversation.key());
    // Prefers the conversation the book holds now over the caller's copy, which may be older.
    book_.add(stored ? *stored : conversation, line);
    events_.notice();
    events_.keep();
    return line;
}

QCoro::Task<> LineSender::retry(QString key, QString lineId) {
    const Conversation* conversation = book_.find(key);
    const ChatLine* line = book_.findLine(key, lineId);
    // Lines with a direct attachment are not sent by this road; deliver turns them away as well.
    if (!conversation || !line || (line->attachment && line->attachment->direct)) co_return;
    book_.changeLines(
        *conversation, [&](const ChatLine& held) { return held.id == lineId && held.fromMe && held.status == ChatStatus::failed; },
        [](const ChatLine& held) -> std::optional<ChatLine> {
            ChatLine again = held;
            again.status = ChatStatus::sending;
            again.editExtras().heldDetail.clear();
            // An existing client id is kept, so the service can tell that this is the same line.
            // Only a line that has none gets a new one.
            if (again.extras().clientId.isEmpty()) again.editExtras().clientId = DeviceId::generate();
            return again;
        });
    events_.notice();
    co_await deliver(key, lineId);
}


// failed schedules automatic retries only while this is true, so a line is not sent twice to a
// service that would not notice. It is saved only when it changes.
void LineSender::learnDedupes(bool echoed) {
    if (echoed == dedupes_) return;
    dedupes_ = echoed;
    events_.keep();
}

QString LineSender::localId() {
    // The counter keeps two lines apart that are made in the same microsecond.
    return QStringLiteral("l%1-%2").arg(Clock::nowUtc().micros()).arg(localIdCount_++);
}

// Negative ids cannot clash with the service's positive ones. They must also keep falling: after
// -1000 a clock that gives -1000 or -990 yields -1001.
qint64 LineSender::localServerId() {
    qint64 id = -Clock::nowUtc().micros();
    if (lastLocalServerId_ != 0 && id >= lastLocalServerId_) id = lastLocalServerId_ - 1;
    lastLocalServerId_ = id;
    return id;
}

void LineSender::cancelRetry(const QString& lineId) { retries_.cancel(lineId); }

void LineSender::stop() { retries_.stop(); }

// One try for one line. It works on copies of the chat and the line, because the book can change
// while the answer is awaited.
QCoro::Task<> LineSender::deliver(QString key, QString lineId) {
    const Conversation* found = book_.find(key);
    const ChatLine* held = book_.findLine(key, lineId);
    if (!found || !held) co_return;
    const Conversation conversation = *found;
    const ChatLine line = *held;
    if (!account_.signedIn() || (line.attachment && line.attachment->direct) || conversation.isHere() || line.serverId < 0) co_return;
    // A waiting retry is dropped here, so that a try started by hand is not followed by a second
    // one from the timer.
    cancelRetry(lineId);
    // In the self chat only lines for the other devices are sent; account notes are not.
    if (conversation.isSelf() && !line.threads.contains(ChatThread::otherDevices)) co_return;
    const int attempt = ++attempts_[lineId];

    TextSendOptions options = optionsFor(conversation, line, attempt);
    const MessageTarget to = targetOf(conversation, account_.me());
    // A line that cannot be settled after the service took it fails as a refused send does.
    auto sending = velto::attempt([&]() -> QCoro::Task<> {
        if (!line.extras().sendAt) {
            if (conversation.groupId() >= 1 &&
                (line.extras().audience == QLatin1String("pair") || line.extras().audience == QLatin1String("private"))) {
                options.audience = line.extras().audience;
            }
            auto asking = guarded(owner_, transport_.sendText(to, line.text, account_.token(), options));
            const TextSent sent = co_await asking;
            settleSent(key, conversation, line, sent);
        } else {
            // Counted afresh at each try: a line with a 60 second delay that is retried 20 seconds
            // later asks for 40000 milliseconds, and so keeps its planned time.
            const auto left = std::chrono::milliseconds((line.extras().sendAt->micros() - Clock::nowUtc().micros()) / 1000);
            auto asking = guarded(owner_, transport_.sendDelayed(to, line.text, left, account_.token(), options));
            const ScheduledSend scheduled = co_await asking;
            settleDelayed(key, lineId, scheduled);
        }
        attempts_.remove(lineId);
    });
    if (const Attempt<> sent = co_await sending; !sent) failed(key, lineId, attempt, sent.failure());
    events_.notice();
    events_.keep();
}

TextSendOptions LineSender::optionsFor(const Conversation& conversation, const ChatLine& line, int attempt) const {
    TextSendOptions options;
    if (conversation.isSelf()) {
        // The self chat always uses the name that includes this device, whatever thread name the
        // line was made with; the receiving side reads the device from it.
        options.thread = MessageThreadRef{ChatThread::otherDevices, system_.otherDevicesName()};
    } else if (!line.threads.isEmpty()) {
        // A thread the conversation no longer knows is left out, and the line goes without one.
        if (const auto thread = conversation.threadById(line.threads.first())) options.thread = MessageThreadRef{thread->id, thread->name};
    }
    if (line.replyTo && line.replyTo->serverId != 0) options.replyTo = line.replyTo->serverId;
    options.hidden = line.hidden;
    options.addTo = line.extras().addTo;
    if (!line.extras().clientId.isEmpty()) options.clientId = line.extras().clientId;
    // From the second try on, an earlier one may have reached the service although its answer was
    // lost.
    options.once = attempt > 1;
    return options;
}

void LineSender::settleSent(const QString& key, const Conversation& conversation, const ChatLine& line, const TextSent& sent) {
    const QString& lineId = line.id;
    if (sent.id > 0) {
        book_.settle(key, lineId, sent.id, sent.sentAt, sent.held);
        const ChatLineExtras& asked = line.extras();
        // The service may answer with another audience than was asked for; the line then shows
        // what the service used.
        if (conversation.groupId() >= 1 && (sent.audience != asked.audience || sent.audienceWith != asked.audienceWith)) {
            book_.putLine(key, lineId, [&](const ChatLine& settled) -> std::optional<ChatLine> {
                ChatLine changed = settled;
                changed.editExtras().audience = sent.audience;
                changed.editExtras().audienceWith = sent.audienceWith;
                return changed;
            });
        }
    } else if (sent.scheduled) {
        // The service took the line but holds it back. It becomes a scheduled line with the reason
        // given, or "held" when there is none.
        const ScheduledSend scheduled = *sent.scheduled;
        book_.putLine(key, lineId, [&](const ChatLine& waiting) -> std::optional<ChatLine> {
            ChatLine changed = waiting;
            changed.status = ChatStatus::scheduled;
            changed.editExtras().scheduledId = scheduled.scheduledId;
            changed.editExtras().held = scheduled.held.value_or(QStringLiteral("held"));
            changed.editExtras().heldDetail = scheduled.detail;
            return changed;
        });
    }
}

// If the service has sent the line already, it is settled like any other. Otherwise it waits as
// scheduled, with the service's send time in place of the local one when it gives one.
void LineSender::settleDelayed(const QString& key, const QString& lineId, const ScheduledSend& scheduled) {
    if (scheduled.sent && scheduled.id > 0) {
        book_.settle(key, lineId, scheduled.id, std::nullopt, std::nullopt);
        return;
    }
    book_.putLine(key, lineId, [&](const ChatLine& waiting) -> std::optional<ChatLine> {
        ChatLine changed = waiting;
        changed.status = ChatStatus::scheduled;
        changed.editExtras().scheduledId = scheduled.scheduledId;
        changed.editExtras().sendAt = scheduled.sendAt ? scheduled.sendAt : waiting.extras().sendAt;
        return changed;
    });
}

// Either schedules another try or marks the line failed with the reason.
void LineSender::failed(const QString& key, const QString& lineId, int attempt, std::exception_ptr error) {
    const ChatLine* held = book_.findLine(key, lineId);
    QString detail;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& refusal) {
        const Conversation* conversation = book_.find(key);
        if (hooks_.isAppearOfflineRefusal && hooks_.isAppearOfflineRefusal(refusal) && hooks_.appearOfflineRefusedBy) {
            startTask(QStringLiteral("appear offline"), hooks_.appearOfflineRefusedBy(conversation ? conversation->userId() : 0));
        }
        const bool young = held && Clock::nowUtc() < held->at.plusSeconds(retryForSeconds);
        // An automatic retry needs all of these: a service known to drop duplicates, a line still
        // held with a client id, an age under seven days and an error that may pass.
        if (dedupes_ && held && !held->extras().clientId.isEmpty() && young && retried(refusal, attempt)) {
            // A wait named by the service goes before the table.
            const std::chrono::milliseconds wait = refusal.retryAfter ? *refusal.retryAfter : retryWait(attempt);
            retryLater(key, lineId, wait);
            book_.putLine(key, lineId, [](const ChatLine& line) -> std::optional<ChatLine> {
                ChatLine waiting = line;
                waiting.editExtras().heldDetail = waitingToSend;
                return waiting;
            });
            // The attempt count stays, so the next try is numbered one higher. The status is still
            // sending, so awaitingSame can match the line if its message comes back first.
            return;
        }
        detail = refusal.message;
    } catch (...) {
        detail = errorText(std::current_exception());
    }
    // Giving up resets the count, so a retry by hand starts again at attempt 1 with the short
    // waits.
    attempts_.remove(lineId);
    book_.putLine(key, lineId, [&](const ChatLine& line) -> std::optional<ChatLine> {
        ChatLine failedLine = line;
        failedLine.status = ChatStatus::failed;
        failedLine.editExtras().heldDetail = detail;
        return failedLine;
    });
}

void LineSender::retryLater(const QString& key, const QString& lineId, std::chrono::milliseconds wait) {
    cancelRetry(lineId);
    if (!sync_.running()) return;
    // Only the key and id are kept for the timer; deliver looks the line up again and ends quietly
    // if it is gone.
    retries_.later(lineId, wait, [this, key, lineId] { startTask(QStringLiteral("chat send"), deliver(key, lineId)); });
}

}  // namespace velto
