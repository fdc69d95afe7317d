/*
 * Reads, lists, edits and cancels sends that the service is still holding, each with one HTTP
 * request over the shared client. A single send is addressed by its id in the path, and an edited
 * body passes through the seal before it is uploaded. Answers become records, and one that does
 * not read as the expected record ends in the client's `unexpected` error.
 */
#include "chat_simple/src/server/message_scheduled_calls.h"

#include "chat_simple/src/server/message_keys.h"

namespace velto {

namespace {

QString scheduledPath(qint64 id) { return QStringLiteral("/api/messages/scheduled/") + QString::number(id); }

}  // namespace

QCoro::Task<ScheduledSend> MessageScheduledCalls::scheduled(qint64 scheduledId, QString token) {
    ApiClient::GetOptions options;
    options.token = token;
    auto getting = api_.get(scheduledPath(scheduledId), options);
    const Json answer = co_await getting;
    const auto send = ScheduledSend::fromJson(answer);
    if (!send) throw api_.unexpected();
    co_return *send;
}

QCoro::Task<QList<PendingScheduled>> MessageScheduledCalls::listScheduled(QString token) {
    ApiClient::GetOptions options;
    options.token = token;
    auto getting = api_.get(QStringLiteral("/api/messages/scheduled"), options);
    const Json answer = co_await getting;
    QList<PendingScheduled> pending;
    const Json* list = json::member(answer, "scheduled");
    // No list, or null, means nothing is pending; any other value that is not an array is an
    // error. Single entries that do not read are left out, so the result can be shorter than the
    // service's list.
    if (!list || list->is_null()) co_return pending;
    if (!list->is_array()) throw api_.unexpected();
    for (const Json& entry : *list)
        if (auto one = PendingScheduled::fromJson(entry, keys_)) pending.append(*one);
    co_return pending;
}

QCoro::Task<ScheduledSend> MessageScheduledCalls::editScheduled(QString body, qint64 scheduledId, MessageTarget to,
                                                          QString token) {
    auto locking = seal_.locked(to, body);
    const QString sealed = co_await locking;
    const Json request{{"body", sealed.toStdString()}};
    auto sending = api_.send(QStringLiteral("PUT"), scheduledPath(scheduledId), request, token);
    const Json answer = co_await sending;
    const auto send = ScheduledSend::fromJson(answer);
    if (!send) throw api_.unexpected();
    co_return *send;
}

QCoro::Task<> MessageScheduledCalls::cancelScheduled(qint64 scheduledId, QString token) {
    auto sending = api_.sendEmpty(QStringLiteral("DELETE"), scheduledPath(scheduledId), token);
    co_await sending;
}

}  // namespace velto
