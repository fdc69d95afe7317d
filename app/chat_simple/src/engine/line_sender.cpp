#include "chat_simple/src/engine/line_sender.h"

#include "api_client/src/api_exception.h"
#include "api_client/src/device_id.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <algorithm>

namespace velto {

namespace {

const QString waitingToSend = QStringLiteral("Waiting to send");
constexpr qint64 retryForSeconds = 7 * 24 * 3600;

std::chrono::milliseconds retryWait(int attempt) {
    static constexpr std::chrono::seconds waits[] = {std::chrono::seconds(10), std::chrono::seconds(20),
                                                     std::chrono::seconds(40), std::chrono::seconds(80),
                                                     std::chrono::seconds(160), std::chrono::seconds(300)};
    return waits[std::clamp(attempt, 1, 6) - 1];
}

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

LineSender::LineSender(ConversationBook& book, MessageTransport& transport, LineRetries& retries, Engine engine, Parts parts,
                       QObject* owner)
    : book_(book),
      transport_(transport),
      retries_(retries),
      engine_(std::move(engine)),
      owner_(owner),
      files_(book, parts.service, *this, std::move(parts.files)),
      scheduled_(book, parts.calls, std::move(parts.scheduled)),
      voice_(book, parts.service, parts.calls, files_, std::move(parts.voice)) {}

void LineSender::learnDedupes(bool echoed) {
    if (echoed == dedupes_) return;
    dedupes_ = echoed;
    engine_.keep();
}

QString LineSender::localId() {
    return QStringLiteral("l%1-%2").arg(Clock::nowUtc().micros()).arg(localIdCount_++);
}

qint64 LineSender::localServerId() {
    qint64 id = -Clock::nowUtc().micros();
    if (lastLocalServerId_ != 0 && id >= lastLocalServerId_) id = lastLocalServerId_ - 1;
    lastLocalServerId_ = id;
    return id;
}

void LineSender::cancelRetry(const QString& lineId) { retries_.cancel(lineId); }

void LineSender::stop() { retries_.stop(); }

QCoro::Task<> LineSender::deliver(QString key, QString lineId) {
    const Conversation* found = book_.find(key);
    const ChatLine* held = book_.findLine(key, lineId);
    if (!found || !held) co_return;
    const Conversation conversation = *found;
    const ChatLine line = *held;
    if (!engine_.signedIn() || (line.attachment && line.attachment->direct) || conversation.isHere() || line.serverId < 0) co_return;
    cancelRetry(lineId);
    if (conversation.isSelf() && !line.threads.contains(ChatThread::otherDevices)) co_return;
    const int attempt = ++attempts_[lineId];

    TextSendOptions options = optionsFor(conversation, line, attempt);
    const MessageTarget to = targetOf(conversation, engine_.me());
    try {
        if (!line.extras().sendAt) {
            if (conversation.groupId() >= 1 &&
                (line.extras().audience == QLatin1String("pair") || line.extras().audience == QLatin1String("private"))) {
                options.audience = line.extras().audience;
            }
            const TextSent sent = co_await guarded(owner_, transport_.sendText(to, line.text, engine_.token(), options));
            settleSent(key, conversation, line, sent);
        } else {
            const auto left = std::chrono::milliseconds((line.extras().sendAt->micros() - Clock::nowUtc().micros()) / 1000);
            const ScheduledSend scheduled =
                co_await guarded(owner_, transport_.sendDelayed(to, line.text, left, engine_.token(), options));
            settleDelayed(key, lineId, scheduled);
        }
        attempts_.remove(lineId);
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failed(key, lineId, attempt, std::current_exception());
    }
    engine_.notify();
    engine_.keep();
}

TextSendOptions LineSender::optionsFor(const Conversation& conversation, const ChatLine& line, int attempt) const {
    TextSendOptions options;
    if (conversation.isSelf()) {
        options.thread = MessageThreadRef{ChatThread::otherDevices, engine_.otherDevicesName()};
    } else if (!line.threads.isEmpty()) {
        if (const auto thread = conversation.threadById(line.threads.first())) options.thread = MessageThreadRef{thread->id, thread->name};
    }
    if (line.replyTo && line.replyTo->serverId != 0) options.replyTo = line.replyTo->serverId;
    options.hidden = line.hidden;
    options.addTo = line.extras().addTo;
    if (!line.extras().clientId.isEmpty()) options.clientId = line.extras().clientId;
    options.once = attempt > 1;
    return options;
}

void LineSender::settleSent(const QString& key, const Conversation& conversation, const ChatLine& line, const TextSent& sent) {
    const QString& lineId = line.id;
    if (sent.id > 0) {
        book_.settle(key, lineId, sent.id, sent.sentAt, sent.held);
        const ChatLineExtras& asked = line.extras();
        if (conversation.groupId() >= 1 && (sent.audience != asked.audience || sent.audienceWith != asked.audienceWith)) {
            book_.putLine(key, lineId, [&](const ChatLine& settled) -> std::optional<ChatLine> {
                ChatLine changed = settled;
                changed.editExtras().audience = sent.audience;
                changed.editExtras().audienceWith = sent.audienceWith;
                return changed;
            });
        }
    } else if (sent.scheduled) {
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

void LineSender::failed(const QString& key, const QString& lineId, int attempt, std::exception_ptr error) {
    const ChatLine* held = book_.findLine(key, lineId);
    QString detail;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& refusal) {
        const Conversation* conversation = book_.find(key);
        engine_.refused(refusal, conversation ? conversation->userId() : 0);
        const bool young = held && Clock::nowUtc() < held->at.plusSeconds(retryForSeconds);
        if (dedupes_ && held && !held->extras().clientId.isEmpty() && young && retried(refusal, attempt)) {
            const std::chrono::milliseconds wait = refusal.retryAfter ? *refusal.retryAfter : retryWait(attempt);
            retryLater(key, lineId, wait);
            book_.putLine(key, lineId, [](const ChatLine& line) -> std::optional<ChatLine> {
                ChatLine waiting = line;
                waiting.editExtras().heldDetail = waitingToSend;
                return waiting;
            });
            return;
        }
        detail = refusal.message;
    } catch (...) {
        detail = errorText(std::current_exception());
    }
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
    if (!engine_.syncing()) return;
    retries_.later(lineId, wait, [this, key, lineId] { startTask(QStringLiteral("chat send"), deliver(key, lineId)); });
}

}  // namespace velto
