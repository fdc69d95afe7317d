// Waiting for a call to connect, the status words while it connects, and the escalation of a
// call that does not: a restart with every kind of address (when the stored route was direct),
// then through relay servers only, then giving up. Also the connection's own state reports.
#include "chat_advanced/src/services/calls/velto_calls.h"
#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

namespace {

// The pair names its candidates by id, so each must be looked up in the same report. One that is
// absent counts as not relayed.
bool relayCandidate(const RtcStatsReport& report, const Json& pair, std::string_view key) {
    const Json* candidate = report.get(json::text(pair, key));
    return candidate && json::text(*candidate, "candidateType") == QLatin1String("relay");
}

}  // namespace

// Starts the watch over a connecting call. Both sides have a deadline, each its own, but only the
// caller also checks early for signs of progress. It runs again after a restart, to give the new
// attempt its full time.
void VeltoCalls::awaitConnection() {
    if (!callId_) return;
    const QString id = *callId_;
    deadline_ = Timer::singleShot(outgoing_ ? callerDeadline : calleeDeadline, [this, id] {
        // The timer can outlast the call it was set for, so the id and phase are checked when it
        // fires.
        if (still(id, CallPhase::connecting)) stalled();
    });
    if (outgoing_) {
        progressCheck_ = Timer::singleShot(progressAfter, [this, id] {
            startOwnedTask(this, QStringLiteral("call stats"), [this, id] { return checkProgress(id); });
        });
    }
    startOwnedTask(this, QStringLiteral("call route probe"), [this, id] { return wordRoute(id); });
}

// Changes only the wording, never the course of the call. It polls until one candidate pair has
// succeeded, the call leaves the connecting phase, or the rounds run out.
QCoro::Task<> VeltoCalls::wordRoute(QString callId) {
    for (int time = 0; time < routeWordingTimes; ++time) {
        auto waiting = guarded(this, delay(routeWordingEvery));
        co_await waiting;
        const std::shared_ptr<RtcPeerConnection> connection = connection_;
        if (!connection || !still(callId, CallPhase::connecting)) co_return;
        try {
            auto reading = guarded(this, connection->getStats());
            const RtcStatsReport report = co_await reading;
            // The call may have connected or ended while the statistics were read, and its newer
            // status must not be overwritten.
            if (!still(callId, CallPhase::connecting)) co_return;
            for (const Json& pair : report.ofType(QStringLiteral("candidate-pair"))) {
                if (json::text(pair, "state") != QLatin1String("succeeded")) continue;
                // One relayed end is enough: a local host address paired with a remote relay
                // address counts as going through the server.
                const bool server = relayOnly_ || relayCandidate(report, pair, "localCandidateId") ||
                                    relayCandidate(report, pair, "remoteCandidateId");
                const QString words = server ? QStringLiteral("Connecting through the server…") : QStringLiteral("Connecting directly…");
                if (status_ != words) {
                    status_ = words;
                    notify();
                }
                co_return;
            }
        } catch (const OwnerGone&) {
            throw;
        } catch (...) {
            debugLine(QStringLiteral("call route probe: ") + failureText(std::current_exception()));
            co_return;
        }
    }
}

// Decides early whether waiting longer makes sense. A succeeded pair or any received byte counts
// as progress and leaves the call to its deadline; otherwise it is treated as stalled.
QCoro::Task<> VeltoCalls::checkProgress(QString callId) {
    const std::shared_ptr<RtcPeerConnection> connection = connection_;
    if (!connection || !still(callId, CallPhase::connecting)) co_return;
    bool progress = false;
    try {
        auto reading = guarded(this, connection->getStats());
        const RtcStatsReport report = co_await reading;
        for (const Json& entry : report.values()) {
            const bool paired = json::text(entry, "type") == QLatin1String("candidate-pair") &&
                                json::text(entry, "state") == QLatin1String("succeeded");
            const std::optional<double> received = json::number(entry, "bytesReceived");
            if (paired || (received && *received > 0)) progress = true;
        }
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        debugLine(QStringLiteral("call stats: ") + failureText(std::current_exception()));
        // Without statistics nothing can be concluded, so the deadline decides.
        co_return;
    }
    if (progress || !still(callId, CallPhase::connecting)) co_return;
    debugLine(QStringLiteral("call: no progress in %1 s (%2)")
                  .arg(progressAfter.count())
                  .arg(relayOnly_ ? QStringLiteral("through the server") : QStringLiteral("direct")));
    stalled();
}

// Takes the next step for a call that does not connect. With a stored direct route, the first
// stall restarts with all ways, the second through relays only and the third gives up. Without
// one, the relay restart comes first and the second stall gives up.
void VeltoCalls::stalled() {
    if (phase_ != CallPhase::connecting) return;
    progressCheck_.cancel();
    if (storedRoute_ == CallRoute::direct && !triedAllWays_ && !relayOnly_) {
        // Makes this step happen once. The restart it starts leaves `relayOnly_` false, so without
        // this mark the same branch would be taken at every stall. The stored route is forgotten
        // because it has just failed.
        triedAllWays_ = true;
        if (setup_.forgetRoute) setup_.forgetRoute(peerUserId_);
        startOwnedTask(this, QStringLiteral("call restart"), [this] { return restart(false, true); });
    } else if (relayOnly_) {
        giveUp();
    } else {
        startOwnedTask(this, QStringLiteral("call restart"), [this] { return restart(true); });
    }
}

void VeltoCalls::giveUp() {
    if (!callId_) return;
    progressCheck_.cancel();
    // The bye goes before `end`, which takes the connection away and starts its teardown. The same
    // order holds in `dropped`.
    sendBye(*callId_, QStringLiteral("failed"), peerUserId_);
    end(QStringLiteral("The call could not connect, directly or through the server."), QStringLiteral("failed"));
}

void VeltoCalls::connectionStateChanged(const QString& callId, RtcPeerConnectionState state) {
    if (callId_ != callId) return;
    switch (state) {
        // Closing the connection in the teardown can also report this state, but by then the phase
        // is ended and `dropped` does nothing.
        case RtcPeerConnectionState::closed: dropped(QStringLiteral("connection closed")); break;
        case RtcPeerConnectionState::failed:
            // A connected call that fails goes straight to relays, while one still connecting
            // takes its next step in `stalled`.
            if (phase_ == CallPhase::connected)
                startOwnedTask(this, QStringLiteral("call restart"), [this] { return restart(true); });
            else if (phase_ == CallPhase::connecting)
                stalled();
            break;
        case RtcPeerConnectionState::connected: connected(callId); break;
        // A disconnected state is left alone, as ICE can recover from it by itself; if it does
        // not, a failed state follows.
        default: break;
    }
}

void VeltoCalls::connected(const QString& callId) {
    if (callId_ != callId) return;
    const QString server = QStringLiteral("Connected through the server");
    // A connection reports this again after a restart. Only the wording may change then:
    // `connectedAt_` keeps the first time, so the call's length is not reset.
    if (phase_ == CallPhase::connected) {
        if (relayOnly_) status_ = server;
        notify();
        return;
    }
    // A late report must not revive a call that has ended.
    if (phase_ != CallPhase::connecting) return;
    deadline_.cancel();
    progressCheck_.cancel();
    phase_ = CallPhase::connected;
    connectedAt_ = Clock::nowUtc();
    status_ = relayOnly_ ? server : QStringLiteral("Connected directly");
    if (setup_.quickPoll) setup_.quickPoll(pollWhileConnected);
    // The call clock on the screens moves once a second.
    ticker_ = Timer::periodic(std::chrono::seconds(1), [this] { notify(); }, this);
    notify();
}

void VeltoCalls::dropped(const QString& why) {
    if (phase_ != CallPhase::connected || !callId_) return;
    debugLine(QStringLiteral("call: dropped (") + why + QLatin1Char(')'));
    sendBye(*callId_, QStringLiteral("dropped"), peerUserId_);
    // The outcome is "completed" rather than "failed" because the two sides had been connected;
    // only the status text tells of the drop.
    end(QStringLiteral("The call dropped."), QStringLiteral("completed"));
}

}  // namespace velto
