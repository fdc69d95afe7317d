#pragma once
// How the current call says things to the other side: signals posted by chat (awaited or in
// the background), video signals over the control channel (call_control.h) ahead of their chat
// copies, and byes with their acknowledgements on both ways at once. The call engine
// (velto_calls.h) owns one for its call; its media controls send through it too.
#include "chat_advanced/src/calls/call_control.h"
#include "chat_advanced/src/calls/call_signal.h"
#include "chat_advanced/src/calls/call_signal_post.h"
#include "chat_advanced/src/calls/call_state.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace velto {

class CallSender {
public:
    // Signals go to the call's other party. Background sends end with `owner`.
    CallSender(const CallState& call, CallSignalPost& post, CallControl& control, QObject* owner);

    // Queued behind earlier signals; the caller that awaits sees its failure.
    QCoro::Task<> signal(CallSignal signal);
    void signalLater(CallSignal signal);
    // Over the control channel when it is open (its chat copy follows), else by chat.
    QCoro::Task<> signalFast(CallSignal signal);

    void sendBye(const QString& callId, const QString& reason, qint64 to);
    void ackBye(const QString& callId, qint64 fromUserId);
    void byeAnswered(const QString& callId, qint64 fromUserId);

private:
    const CallState& call_;
    CallSignalPost& post_;
    CallControl& control_;
    QObject* owner_;
};

}  // namespace velto
