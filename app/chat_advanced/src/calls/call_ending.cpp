/*
 * Turns the end of a call into words for the screen, an outcome for the log and clean-up in the
 * background. afterBye only reads the call state and the bye's reason and changes nothing.
 * tearDown starts one owned task, finish, which runs closeDown and then writeLog, so the call is
 * logged after its connection is closed. The task works on its own copies of the ended call's
 * data, because the shared call state may change while it waits.
 */
#include "chat_advanced/src/calls/call_ending.h"

#include "chat_advanced/src/calls/call_host.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

// Needs the state as it was when the bye came: phase and connectedAt decide the result. A
// "timeout" while ringing gives "Missed call from <name>." and "missed"; the same reason while not
// ringing and never connected gives "No answer." and "failed".
CallEnding::AfterBye CallEnding::afterBye(const CallState& call, const QString& reason) {
    const QString& name = call.peerName;
    const bool ringing = call.phase == CallPhase::ringing;
    const QString missed = QStringLiteral("Missed call from ") + name + QLatin1Char('.');
    AfterBye after;
    if (reason == QLatin1String("declined")) after.statusText = name + QStringLiteral(" declined the call.");
    else if (reason == QLatin1String("timeout")) after.statusText = ringing ? missed : QStringLiteral("No answer.");
    else if (reason == QLatin1String("failed")) after.statusText = QStringLiteral("The call could not connect.");
    else if (reason == QLatin1String("dnd")) after.statusText = name + QStringLiteral(" is not taking calls just now.");
    else if (reason == QLatin1String("voicemail")) after.statusText = QStringLiteral("Your call went to ") + name + QStringLiteral("'s voicemail.");
    else if (reason == QLatin1String("error")) after.statusText = name + QStringLiteral("'s phone could not answer.");
    else after.statusText = ringing ? missed : QStringLiteral("Call ended.");
    if (reason == QLatin1String("dnd") || reason == QLatin1String("voicemail")) after.refusal = reason;
    // The order decides. Ringing wins over the reason, and a call that had connected counts as
    // completed even when the bye says "failed".
    if (ringing) after.outcome = QStringLiteral("missed");
    else if (call.connectedAt) after.outcome = QStringLiteral("completed");
    else if (reason == QLatin1String("declined")) after.outcome = QStringLiteral("declined");
    else if (reason == QLatin1String("voicemail")) after.outcome = QStringLiteral("refused");
    else after.outcome = QStringLiteral("failed");
    return after;
}

CallEnding::CallEnding(const CallState& call, CallControl& control, CallHost& host, QObject* owner)
    : call_(call), control_(control), host_(host), owner_(owner) {}

void CallEnding::tearDown(QString callId, CallConnection::Down down, std::optional<CallLogEntry> entry) {
    startOwnedTask(owner_, QStringLiteral("call close"),
                   [this, callId, down, entry] { return finish(callId, down, entry); });
}

QCoro::Task<> CallEnding::finish(QString callId, CallConnection::Down down, std::optional<CallLogEntry> entry) {
    // attempt holds a failure as a value, so a close that goes wrong still leads on to the log
    // below.
    auto closing = attempt(closeDown(callId, down));
    if (const Attempt<> closed = co_await closing; !closed) {
        debugLine(QStringLiteral("call close: ") + errorText(closed.failure()));
        // closeDown may have thrown before it reached the connection, which would otherwise stay
        // open.
        if (down.connection) down.connection->close();
    }
    if (!entry) co_return;
    auto logging = writeLog(*entry);
    co_await logging;
}

QCoro::Task<> CallEnding::closeDown(QString callId, CallConnection::Down down) {
    // The tracks stop before the wait, so that nothing more is captured during it.
    if (down.stream)
        for (const auto& track : down.stream->getTracks()) track->stop();
    // The bye on the control channel goes before the connection does.
    auto settling = control_.settle(owner_, byeAckWait, ctlSettle);
    co_await settling;
    // The control channel is shared by successive calls. If another call took over during the
    // wait, the ids differ and its channel is left alone; the connection came in with `down` and
    // belongs to the ended call.
    if (call_.callId == callId) control_.close();
    if (down.connection) down.connection->close();
}

QCoro::Task<> CallEnding::writeLog(CallLogEntry entry) {
    auto posting = attempt([&] { return guarded(owner_, host_.logCall(entry.record())); });
    if (const Attempt<> posted = co_await posting; !posted)
        debugLine(QStringLiteral("call log: ") + errorText(posted.failure()));
    // Added whether or not the post succeeded, so the conversation shows the call even when the
    // service did not take the record.
    host_.addCallLine(entry.peerUserId, entry.line());
}

}  // namespace velto
