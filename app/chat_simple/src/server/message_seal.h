#pragma once
// What every send does to its body on the way out and to the service's answer: the body is
// sealed for the receiver's devices (or with the group key) unless it is empty, a control line or
// its target cannot be sealed, and the answer's echo of a client id is handed to whoever listens
// for it on the sender.
#include "chat_simple/src/server/message_target.h"
#include "platform/src/json.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class MessageKeys;
class MessageTransport;

class MessageSeal {
public:
    MessageSeal(MessageKeys& keys, const MessageTransport& sender) : keys_(keys), sender_(sender) {}

    MessageKeys& keys() const { return keys_; }

    // The body as it is posted.
    QCoro::Task<QString> locked(MessageTarget to, QString body) const;
    // Tells the sender's listener whether the answer echoed `clientId`; nothing without one.
    void answered(const Json& answer, const std::optional<QString>& clientId) const;

private:
    MessageKeys& keys_;
    const MessageTransport& sender_;
};

}  // namespace velto
