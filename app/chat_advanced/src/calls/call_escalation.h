#pragma once
// Waiting for a call to connect, the status words while it connects, and the escalation of a
// call that does not: a restart with every kind of address (when the stored route was direct),
// then through relay servers only, then giving up. It also reads the connection's own state
// reports while the call connects. The call engine (velto_calls.h) owns one for its call.
#include "chat_advanced/src/calls/call_connection.h"
#include "chat_advanced/src/calls/call_events.h"
#include "chat_advanced/src/calls/call_state.h"
#include "toolkit_core/src/timers.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace velto {

class CallHost;

class CallEscalation {
public:
    static constexpr std::chrono::seconds callerDeadline{60};
    static constexpr std::chrono::seconds calleeDeadline{65};
    static constexpr std::chrono::seconds progressAfter{12};
    static constexpr std::chrono::seconds routeWordingEvery{1};
    static constexpr int routeWordingTimes = 30;

    // Forgets the route last found to a member through `host`. Tasks and timers stop with `owner`.
    CallEscalation(const CallState& call, CallConnection& connection, CallHost& host, CallEvents& events,
                   QObject* owner);

    // The call set up its side: it has until its deadline to connect.
    void awaitConnection();
    void connectionStateChanged(const QString& callId, RtcPeerConnectionState state);
    // The call ended, or another begins.
    void stop();

private:
    QCoro::Task<> wordRoute(QString callId);
    QCoro::Task<> checkProgress(QString callId);
    void stalled();
    void giveUp();
    void connected(const QString& callId);
    void restartLater(bool relayOnly, bool allWays = false);

    const CallState& call_;
    CallConnection& connection_;
    CallHost& host_;
    CallEvents& events_;
    QObject* owner_;
    Timer deadline_;
    Timer progressCheck_;
    bool triedAllWays_ = false;
};

}  // namespace velto
