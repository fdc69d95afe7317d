/*
 * Chooses the way for each message: the chat post, the control channel or both. The channel serves
 * only the current call, so a call id is compared with the shared CallState before anything is
 * said on it, while the chat post also takes byes of other calls.
 */
#include "chat_advanced/src/calls/call_sender.h"

#include "platform/src/json.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

CallSender::CallSender(const CallState& call, CallSignalPost& post, CallControl& control, QObject* owner)
    : call_(call), post_(post), control_(control), owner_(owner) {}

QCoro::Task<> CallSender::signal(CallSignal signal) { return post_.signal(signal, call_.peerUserId); }

// The recipient is copied now, so a task that runs after the call has changed still sends to the
// right member.
void CallSender::signalLater(CallSignal signal) {
    const qint64 to = call_.peerUserId;
    CallSignalPost& post = post_;
    startOwnedTask(owner_, QStringLiteral("call signal"), [&post, signal, to] { return post.signal(signal, to); });
}

QCoro::Task<> CallSender::signalFast(CallSignal signal) {
    // Stamped before either send so that both copies carry the same nonce and the receiver can
    // drop the second. A nonce already set is kept.
    if (signal.id.isEmpty()) signal = signal.withNonce(CallSignalPost::newId());
    if (control_.open() && signal.call == call_.callId) {
        control_.say(QStringLiteral("sig ") + signal.call + QLatin1Char(' ') + QString::fromUtf8(json::dump(signal.toJson())));
        // With the channel open the caller doesn't wait for the chat copy and sees no failure of
        // it.
        signalLater(signal);
        co_return;
    }
    auto sending = guarded(owner_, post_.signal(signal, call_.peerUserId));
    co_await sending;
}

void CallSender::sendBye(const QString& callId, const QString& reason, qint64 to) {
    if (to <= 0) return;
    if (callId == call_.callId && control_.open()) control_.sayBye(QStringLiteral("bye ") + callId + QLatin1Char(' ') + reason);
    CallSignalPost& post = post_;
    startOwnedTask(owner_, QStringLiteral("call bye"), [&post, callId, reason, to] { return post.sendBye(callId, reason, to); });
}

void CallSender::ackBye(const QString& callId, qint64 fromUserId) {
    if (callId == call_.callId) control_.say(QStringLiteral("bye-ack ") + callId);
    post_.ackBye(callId, fromUserId);
}

void CallSender::byeAnswered(const QString& callId, qint64 fromUserId) {
    post_.byeAnswered(callId, fromUserId);
    // An acknowledgement from anyone but the call's other party doesn't settle the bye on the
    // channel.
    if (callId == call_.callId && fromUserId == call_.peerUserId) control_.byeAcknowledged();
}

}  // namespace velto
