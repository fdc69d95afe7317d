#pragma once
// The scheduled and delayed sends kept on the service, read, edited and cancelled over the
// message service's client; an edited body is sealed for its chat as a new one is. The message
// service holds one for the chat engine.
#include "api_client/src/api_client.h"
#include "chat_simple/src/server/message_seal.h"
#include "chat_simple/src/server/message_transport.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace velto {

class MessageKeys;

class MessageScheduledCalls final : public ScheduledCalls {
public:
    MessageScheduledCalls(ApiClient& api, MessageKeys& keys, MessageSeal& seal) : api_(api), keys_(keys), seal_(seal) {}

    QCoro::Task<ScheduledSend> scheduled(qint64 scheduledId, QString token) override;
    QCoro::Task<QList<PendingScheduled>> listScheduled(QString token) override;
    QCoro::Task<ScheduledSend> editScheduled(QString body, qint64 scheduledId, MessageTarget to, QString token) override;
    QCoro::Task<> cancelScheduled(qint64 scheduledId, QString token) override;

private:
    ApiClient& api_;
    MessageKeys& keys_;
    MessageSeal& seal_;
};

}  // namespace velto
