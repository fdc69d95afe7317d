// Every end of a call: the timers stop, the engine is ended at once (the screens see it before
// the teardown), then the media and the connection go down after a short wait for the control
// channel, and the call is logged with the service and as a line in the conversation.
#include "chat_advanced/src/services/calls/velto_calls.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

void VeltoCalls::end(std::optional<QString> statusText, const QString& outcome, bool log) {
    if (!inProgress()) return;
    deadline_.cancel();
    progressCheck_.cancel();
    ticker_.cancel();
    foundTimer_.cancel();
    phase_ = CallPhase::ended;
    status_ = std::move(statusText);
    outcome_ = outcome;
    if (setup_.quickPoll) setup_.quickPoll(std::nullopt);
    if (setup_.callEnded) setup_.callEnded();
    if (callId_) known_.putOver(*callId_);
    notify();
    theyRecord_ = false;
    theyMuted_ = false;

    std::optional<CallLogEntry> entry;
    if (log && callId_) {
        entry = CallLogEntry{*callId_,    peerUserId_, outgoing_, videoCall_, videoOn_ || theirVideoOn_,
                             startedAt_,  connectedAt_, Clock::nowUtc(), outcome_, refusal_};
    }
    theirScreen_ = false;
    control_.dropWords();
    std::shared_ptr<RtcPeerConnection> connection = std::exchange(connection_, nullptr);
    std::shared_ptr<MediaStream> stream = std::exchange(localStream_, nullptr);
    theirStream_.reset();
    const QString id = callId_.value_or(QString());
    startOwnedTask(this, QStringLiteral("call close"),
                   [this, id, connection, stream, entry] { return finish(id, connection, stream, entry); });
}

QCoro::Task<> VeltoCalls::finish(QString callId, std::shared_ptr<RtcPeerConnection> connection,
                                 std::shared_ptr<MediaStream> stream, std::optional<CallLogEntry> entry) {
    try {
        if (stream)
            for (const auto& track : stream->getTracks()) track->stop();
        // The bye on the control channel goes before the connection does.
        auto settling = control_.settle(this, byeAckWait, ctlSettle);
        co_await settling;
        if (callId_ == callId) control_.close();
        if (connection) connection->close();
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        debugLine(QStringLiteral("call close: ") + failureText(std::current_exception()));
        if (connection) connection->close();
    }
    if (entry) co_await writeLog(*entry);
}

QCoro::Task<> VeltoCalls::writeLog(CallLogEntry entry) {
    if (setup_.logCall) {
        try {
            auto posting = guarded(this, setup_.logCall(entry.record()));
            co_await posting;
        } catch (const OwnerGone&) {
            throw;
        } catch (...) {
            debugLine(QStringLiteral("call log: ") + failureText(std::current_exception()));
        }
    }
    if (setup_.addCallLine) setup_.addCallLine(entry.peerUserId, entry.line());
}

}  // namespace velto
