/*
 * Gets a connecting call through, or ends it. awaitConnection arms a deadline, on the calling side
 * also a progress check, and starts a probe that words the route. The deadline, the progress check
 * and a failed connection state all lead to stalled, which picks the next restart or gives up;
 * connected cancels both timers and reports success. Timers and tasks carry the id of their call
 * and check it again when they run and after waits, since the shared state may by then describe
 * another call.
 */
#include "chat_advanced/src/calls/call_escalation.h"

#include "chat_advanced/src/calls/call_host.h"
#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

namespace {

// The pair names its candidate by id, and the candidate is a separate entry of the same report. An
// id the report does not hold counts as not relayed.
bool relayCandidate(const RtcStatsReport& report, const Json& pair, std::string_view key) {
    const Json* candidate = report.get(json::text(pair, key));
    return candidate && json::text(*candidate, "candidateType") == QLatin1String("relay");
}

}  // namespace

CallEscalation::CallEscalation(const CallState& call, CallConnection& connection, CallHost& host,
                               CallEvents& events, QObject* owner)
    : call_(call), connection_(connection), host_(host), events_(events), owner_(owner) {}

void CallEscalation::stop() {
    deadline_.cancel();
    progressCheck_.cancel();
    // Cleared for the next call, which would otherwise skip the restart with all addresses. A
    // running wordRoute is not cancelled here; it ends by its own check of the call.
    triedAllWays_ = false;
}

void CallEscalation::awaitConnection() {
    if (!call_.callId) return;
    const QString id = *call_.callId;
    // When both sides start waiting together, the caller's 60 s run out 5 s before the other
    // side's 65 s.
    deadline_ = Timer::singleShot(call_.outgoing ? callerDeadline : calleeDeadline, [this, id] {
        if (call_.still(id, CallPhase::connecting)) stalled();
    });
    // Only the calling side looks for progress after 12 s; the other relies on its deadline and on
    // the connection's state.
    if (call_.outgoing) {
        progressCheck_ = Timer::singleShot(progressAfter, [this, id] {
            startOwnedTask(owner_, QStringLiteral("call stats"), [this, id] { return checkProgress(id); });
        });
    }
    startOwnedTask(owner_, QStringLiteral("call route probe"), [this, id] { return wordRoute(id); });
}

QCoro::Task<> CallEscalation::wordRoute(QString callId) {
    // Each round waits first, so the first look comes after 1 s and the last after 30 s or a
    // little more.
    for (int time = 0; time < routeWordingTimes; ++time) {
        auto waiting = guarded(owner_, delay(routeWordingEvery));
        co_await waiting;
        // Fetched anew in each round, and the local pointer keeps the connection alive while its
        // statistics are read.
        const std::shared_ptr<RtcPeerConnection> connection = connection_.peerConnection();
        if (!connection || !call_.still(callId, CallPhase::connecting)) co_return;
        auto reading = attempt([&] { return guarded(owner_, connection->getStats()); });
        const Attempt<RtcStatsReport> report = co_await reading;
        if (!report) {
            debugLine(QStringLiteral("call route probe: ") + errorText(report.failure()));
            co_return;
        }
        if (!call_.still(callId, CallPhase::connecting)) co_return;
        for (const Json& pair : report->ofType(QStringLiteral("candidate-pair"))) {
            if (json::text(pair, "state") != QLatin1String("succeeded")) continue;
            // One relayed end is enough for the traffic to pass through a server, so either
            // candidate decides. The first succeeded pair settles the words and ends the probe.
            const bool server = connection_.relayOnly() || relayCandidate(*report, pair, "localCandidateId") ||
                                relayCandidate(*report, pair, "remoteCandidateId");
            const QString words = server ? QStringLiteral("Connecting through the server…") : QStringLiteral("Connecting directly…");
            if (call_.status != words) events_.showStatus(words);
            co_return;
        }
    }
}

QCoro::Task<> CallEscalation::checkProgress(QString callId) {
    const std::shared_ptr<RtcPeerConnection> connection = connection_.peerConnection();
    if (!connection || !call_.still(callId, CallPhase::connecting)) co_return;
    auto reading = attempt([&] { return guarded(owner_, connection->getStats()); });
    const Attempt<RtcStatsReport> report = co_await reading;
    if (!report) {
        debugLine(QStringLiteral("call stats: ") + errorText(report.failure()));
        co_return;
    }
    // A succeeded pair or a single received byte counts as progress. A report whose pairs are all
    // "in-progress" with 0 bytes received leads to stalled without waiting for the deadline.
    bool progress = false;
    for (const Json& entry : report->values()) {
        const bool paired = json::text(entry, "type") == QLatin1String("candidate-pair") &&
                            json::text(entry, "state") == QLatin1String("succeeded");
        const std::optional<double> received = json::number(entry, "bytesReceived");
        if (paired || (received && *received > 0)) progress = true;
    }
    // The call may have connected or ended while the report was read; a restart would then disturb
    // it.
    if (progress || !call_.still(callId, CallPhase::connecting)) co_return;
    debugLine(QStringLiteral("call: no progress in %1 s (%2)")
                  .arg(progressAfter.count())
                  .arg(connection_.relayOnly() ? QStringLiteral("through the server") : QStringLiteral("direct")));
    stalled();
}

void CallEscalation::restartLater(bool relayOnly, bool allWays) {
    startOwnedTask(owner_, QStringLiteral("call restart"),
                   [this, relayOnly, allWays] { return connection_.restart(relayOnly, allWays); });
}

// One step of the ladder per stall. With a stored direct route, the first stall restarts with all
// addresses, the next through relays only, and a stall while on relays gives up. With no such
// route the first step is left out.
void CallEscalation::stalled() {
    if (call_.phase != CallPhase::connecting) return;
    // The check belongs to the attempt that just stalled; left running, it could push the next
    // attempt a step further too early.
    progressCheck_.cancel();
    if (connection_.storedRoute() == CallRoute::direct && !triedAllWays_ && !connection_.relayOnly()) {
        // Keeps this step to once per call, even if the stored route should still read as direct
        // later.
        triedAllWays_ = true;
        host_.forgetRoute(call_.peerUserId);
        restartLater(false, true);
    } else if (connection_.relayOnly()) {
        giveUp();
    } else {
        restartLater(true);
    }
}

void CallEscalation::giveUp() {
    if (!call_.callId) return;
    progressCheck_.cancel();
    events_.endWithBye(QStringLiteral("failed"), QStringLiteral("The call could not connect, directly or through the server."),
                QStringLiteral("failed"));
}

void CallEscalation::connectionStateChanged(const QString& callId, RtcPeerConnectionState state) {
    // A late report from an earlier call's connection carries another id and is dropped. A failure
    // after the call connected gets as far as stalled, which ignores it by phase.
    if (call_.callId != callId) return;
    if (state == RtcPeerConnectionState::failed) stalled();
    else if (state == RtcPeerConnectionState::connected) connected(callId);
}

void CallEscalation::connected(const QString& callId) {
    // The phase check makes a repeated connected report harmless once the call has left
    // connecting.
    if (call_.callId != callId || call_.phase != CallPhase::connecting) return;
    deadline_.cancel();
    progressCheck_.cancel();
    events_.markConnected(connection_.relayOnly() ? QStringLiteral("Connected through the server") : QStringLiteral("Connected directly"));
}

}  // namespace velto
