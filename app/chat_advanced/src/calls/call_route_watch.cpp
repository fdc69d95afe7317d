/*
 * Acts on the connection's own reports and on a timer that reads its statistics every 5 s, and
 * writes what it finds into the shared CallState. A loss goes through cut, which arms a restart
 * and a deadline; mended disarms both, and a deadline that passes ends in drop. Routes go through
 * checkRoute, which sets the status words, the direct flag and the video quality, and starts the
 * search for a direct way. Timers and tasks carry the id of the call they began with and compare
 * it before they change anything, so one left over from an earlier call does nothing.
 */
#include "chat_advanced/src/calls/call_route_watch.h"

#include "chat_advanced/src/calls/call_host.h"
#include "chat_advanced/src/calls/call_stats.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

namespace {

// Both texts must begin with "Connected": checkRoute replaces a status only when it is empty or
// begins with that word.
const QString throughServer = QStringLiteral("Connected through the server");
const QString directly = QStringLiteral("Connected directly");

}  // namespace

CallRouteWatch::CallRouteWatch(CallState& call, CallConnection& connection, CallHost& host, CallEvents& events,
                               QObject* owner)
    : call_(call), connection_(connection), host_(host), events_(events), owner_(owner) {}

// Clears timers and counters only; a task already waiting ends itself when it finds another call
// id or phase. The sound readings stay as they are because listenForThem resets them for the next
// call.
void CallRouteWatch::stop() {
    routeChecks_ = 0;
    routeAgain_.cancel();
    directTimer_.cancel();
    directTries_ = 0;
    reconnect_.cancel();
    cutOff_.cancel();
    hearCheck_.cancel();
}

void CallRouteWatch::connected() {
    if (call_.phase != CallPhase::connected) return;
    checkRouteSoon();
    listenForThem();
}

void CallRouteWatch::checkRouteSoon() {
    if (!call_.callId) return;
    const QString id = *call_.callId;
    startOwnedTask(owner_, QStringLiteral("call route"), [this, id] { return checkRoute(id); });
}

void CallRouteWatch::connectionStateChanged(RtcPeerConnectionState state) {
    if (call_.phase != CallPhase::connected) return;
    switch (state) {
        case RtcPeerConnectionState::closed: drop(QStringLiteral("connection closed")); break;
        case RtcPeerConnectionState::failed:
            // A failed connection is restarted at once with relay only, without waiting for the
            // timer that cut arms. That timer still runs and tries again if this restart brings
            // nothing.
            startOwnedTask(owner_, QStringLiteral("call restart"), [this] { return connection_.restart(true); });
            cut();
            break;
        case RtcPeerConnectionState::disconnected: cut(); break;
        case RtcPeerConnectionState::connected:
            // Back after a loss: mended sets the status itself, and the next periodic check reads
            // the route.
            if (cutOff_.isActive()) {
                mended();
                return;
            }
            if (connection_.relayOnly()) call_.status = throughServer;
            checkRouteSoon();
            events_.notify();
            break;
        default: break;
    }
}

void CallRouteWatch::iceStateChanged(RtcIceConnectionState state) {
    if (state == RtcIceConnectionState::failed || state == RtcIceConnectionState::disconnected) cut();
    else if (state == RtcIceConnectionState::connected || state == RtcIceConnectionState::completed) mended();
}

// Only the first report of a loss counts. If "disconnected" comes at 0 s and "failed" at 3 s, the
// second finds cutOff_ active and returns, so the call still ends at 20 s and not at 23 s.
void CallRouteWatch::cut() {
    if (call_.phase != CallPhase::connected || !call_.callId || cutOff_.isActive()) return;
    const QString id = *call_.callId;
    debugLine(QStringLiteral("call: cut off, waiting %1 s").arg(cutOffAfter.count()));
    call_.status = QStringLiteral("Reconnecting…");
    events_.notify();
    // The two sides wait different times, 5 s for the caller and 8 s for the other, so that they
    // don't normally both begin a restart at the same moment.
    reconnect_ = Timer::singleShot(call_.outgoing ? callerRestartAfter : calleeRestartAfter, [this, id] {
        if (!call_.still(id, CallPhase::connected)) return;
        // A restart still waiting for its answer is given up for this one.
        connection_.stopRestart();
        // Read when the timer fires, not when the loss began, because a restart in between may
        // have changed it.
        const bool relayOnly = connection_.relayOnly();
        startOwnedTask(owner_, QStringLiteral("call restart"), [this, relayOnly] { return connection_.restart(relayOnly); });
    }, owner_);
    cutOff_ = Timer::singleShot(cutOffAfter, [this, id] {
        if (call_.callId == id) drop(QStringLiteral("not back in 20 s"));
    }, owner_);
}

// Both the ICE and the connection reports lead here, so the second one finds no timer active and
// returns without touching the status.
void CallRouteWatch::mended() {
    if (!reconnect_.isActive() && !cutOff_.isActive()) return;
    reconnect_.cancel();
    cutOff_.cancel();
    if (call_.phase != CallPhase::connected) return;
    // Silence during the loss must not count. With sound last heard at 0 s, a loss at 2 s and a
    // return at 21 s, checkHeard would otherwise see over 20 s of silence and drop the call just
    // mended.
    heardAt_ = Clock::nowUtc();
    // Taking "Reconnecting…" away also lets checkRoute write its words again, which it won't do
    // over that text.
    if (connection_.relayOnly()) call_.status = throughServer;
    else call_.status.reset();
    events_.notify();
}

void CallRouteWatch::drop(const QString& why) {
    if (call_.phase != CallPhase::connected || !call_.callId) return;
    debugLine(QStringLiteral("call: dropped (") + why + QLatin1Char(')'));
    events_.dropped();
}

void CallRouteWatch::listenForThem() {
    hearCheck_.cancel();
    // No real total equals -1, so the first reading counts as a change and stamps the time, even
    // when it is 0.
    heardBytes_ = -1;
    heardAny_ = false;
    heardAt_ = Clock::nowUtc();
    if (!call_.callId) return;
    const QString id = *call_.callId;
    hearCheck_ = Timer::periodic(checkEvery, [this, id] {
        if (!call_.still(id, CallPhase::connected)) {
            hearCheck_.cancel();
            return;
        }
        startOwnedTask(owner_, QStringLiteral("call stats"), [this, id] { return checkHeard(id); });
        startOwnedTask(owner_, QStringLiteral("call route"), [this, id] { return checkRoute(id); });
    }, owner_);
}

// Silence is measured as a byte total that stays the same. If it last changes at 10 s and reads
// the same at 15, 20, 25 and 30 s, the call is dropped at about 30 s. A reading that fails or has
// no total leaves the stamp alone.
QCoro::Task<> CallRouteWatch::checkHeard(QString callId) {
    const std::shared_ptr<RtcPeerConnection> connection = connection_.peerConnection();
    if (!connection || !call_.still(callId, CallPhase::connected)) co_return;
    auto reading = attempt([&] { return guarded(owner_, readCallStats(*connection)); });
    const Attempt<CallStats> stats = co_await reading;
    if (!stats) {
        debugLine(QStringLiteral("call stats: ") + errorText(stats.failure()));
        co_return;
    }
    const std::optional<qint64> total = stats->audioBytesReceived;
    if (!total || !call_.still(callId, CallPhase::connected)) co_return;
    const qint64 bytes = *total;
    if (bytes != heardBytes_) {
        heardBytes_ = bytes;
        heardAt_ = Clock::nowUtc();
        if (bytes > 0) heardAny_ = true;
        co_return;
    }
    const qint64 silentMicros = Clock::nowUtc().micros() - heardAt_.micros();
    // A call in which no sound ever arrived is not ended here, and during a loss the deadline of
    // cut decides instead.
    if (heardAny_ && !cutOff_.isActive() && silentMicros >= std::chrono::microseconds(silentFor).count())
        drop(QStringLiteral("no sound from them in 20 s"));
}

QCoro::Task<> CallRouteWatch::checkRoute(QString callId) {
    const std::shared_ptr<RtcPeerConnection> connection = connection_.peerConnection();
    if (!connection || call_.callId != callId) co_return;
    auto reading = attempt([&] { return guarded(owner_, readCallStats(*connection)); });
    const Attempt<CallStats> stats = co_await reading;
    if (!stats) debugLine(QStringLiteral("call route: ") + errorText(stats.failure()));
    std::optional<CallRoute> route = stats ? stats->route : std::nullopt;
    // The wait may have outlasted the call or its connection, and statistics of a replaced
    // connection say nothing about the present one.
    if (call_.callId != callId || connection_.peerConnection() != connection) co_return;
    // Relay only settles the route even when the statistics failed or named none.
    if (connection_.relayOnly()) route = CallRoute::server;
    if (!route) {
        // Asked again shortly, up to a few times in a row; the next regular check starts over.
        if (routeChecks_++ < routeRetries && call_.phase == CallPhase::connected) {
            routeAgain_ = Timer::singleShot(routeAgainAfter, [this, callId, connection] {
                if (connection_.peerConnection() == connection && call_.still(callId, CallPhase::connected))
                    checkRouteSoon();
            }, owner_);
        }
        co_return;
    }
    routeChecks_ = 0;
    const bool server = *route == CallRoute::server;
    const bool connected = call_.phase == CallPhase::connected;
    const QString words = server ? throughServer : directly;
    if ((!call_.status || call_.status->startsWith(QLatin1String("Connected"))) && call_.status != words && connected) {
        call_.status = words;
        events_.notify();
    }
    bool saverNow = false;
    // Runs once for each stretch on the server: serverSaver stays set until a direct route is
    // found, so later checks don't put back a quality chosen since.
    if (server && connected && !call_.serverSaver) {
        keepTryingDirect();
        call_.serverSaver = true;
        saverNow = true;
        call_.videoQuality = CallVideoQuality::superSaver;
        call_.qualityNotice = QStringLiteral("Connected via server. Video set to Super data saver.");
    } else if (!server) {
        call_.serverSaver = false;
    }
    // True when the stored flag contradicts the route found: direct set with a server route, or
    // clear with a direct one. saverNow covers a server route already noted before the call
    // connected, where the flag agrees but the new quality must still be applied.
    if (call_.direct == server || saverNow) {
        call_.direct = !server;
        if (server) {
            const CallVideoQuality chosen = call_.videoQuality;
            // Before the call connects, serverSaver may still be clear; then super saver, low and
            // automatic stay and any other choice becomes low.
            const bool allowed = call_.serverSaver ? chosen == CallVideoQuality::superSaver
                                                   : chosen == CallVideoQuality::superSaver || chosen == CallVideoQuality::low ||
                                                         chosen == CallVideoQuality::automatic;
            if (!allowed) call_.videoQuality = call_.serverSaver ? CallVideoQuality::superSaver : CallVideoQuality::low;
        }
        events_.applyQualities();
        events_.notify();
    }
}

// directTries_ is cleared only by stop, so the 12 probes are for the whole call: at 45 s apart
// they last about 9 minutes. After 3 probes and a spell on a direct route, a return to the server
// has 9 left.
void CallRouteWatch::keepTryingDirect() {
    if (directTimer_.isActive() || !call_.callId) return;
    const QString id = *call_.callId;
    directTimer_ = Timer::periodic(probeEvery, [this, id] {
        if (!call_.still(id, CallPhase::connected) || call_.direct || directTries_ >= probesKept) {
            directTimer_.cancel();
            return;
        }
        ++directTries_;
        startOwnedTask(owner_, QStringLiteral("call probe"), [this, id] { return tryDirect(id); });
    }, owner_);
}

// Nothing is marked direct here; after the restart a later checkRoute reads the new route from the
// statistics and updates the call.
QCoro::Task<> CallRouteWatch::tryDirect(QString callId) {
    auto probing = guarded(owner_, host_.probe(call_.peerUserId));
    const std::optional<CallRoute> route = co_await probing;
    // The probe takes time, so the call may have ended or become direct by itself; a restart would
    // then disturb it for nothing.
    if (route != CallRoute::direct || !call_.still(callId, CallPhase::connected) || call_.direct) co_return;
    debugLine(QStringLiteral("call: a direct way found mid-call; switching to it"));
    auto restarting = guarded(owner_, connection_.restart(false, true));
    co_await restarting;
}

}  // namespace velto
