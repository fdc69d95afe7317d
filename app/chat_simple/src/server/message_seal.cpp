/*
 * Chooses the key for an outgoing body by its target, and passes the echo of a client id on to the
 * sender's listener.
 */
#include "chat_simple/src/server/message_seal.h"

#include "chat_simple/src/models/chat_signals.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/server/message_transport.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

QCoro::Task<QString> MessageSeal::locked(MessageTarget to, QString body) const {
    if (body.isEmpty() || ChatSignals::isControl(body)) co_return body;
    if (const auto userId = to.userId()) {
        auto locking = keys_.lockFor(*userId, body);
        co_return co_await locking;
    }
    if (const auto groupId = to.groupId()) {
        auto locking = keys_.lockForGroup(*groupId, body);
        co_return co_await locking;
    }
    co_return body;
}

void MessageSeal::answered(const Json& answer, const std::optional<QString>& clientId) const {
    if (!clientId || !sender_.onDedupes) return;
    // The message has already been accepted when the listener runs, so its exception is logged and
    // kept here; let through, it would make a successful send look failed. An answer without an id
    // reports false.
    try {
        sender_.onDedupes(json::optionalText(answer, "clientId") == clientId);
    } catch (...) {
        debugLine(QStringLiteral("client id: ") + errorText(std::current_exception()));
    }
}

}  // namespace velto
