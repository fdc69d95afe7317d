#pragma once
// Watching a connected call: whether it runs directly or through the server (on a server route
// the video drops to super data saver and a direct way is looked for), riding out short losses
// of the connection with an ICE restart, and ending a call that stays lost or from which no
// sound has come for a while. The call engine (velto_calls.h) owns one for its call.
#include "chat_advanced/src/calls/call_connection.h"
#include "chat_advanced/src/calls/call_events.h"
#include "chat_advanced/src/calls/call_route.h"
#include "chat_advanced/src/calls/call_state.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class CallHost;

class CallRouteWatch {
public:
    static constexpr std::chrono::seconds callerRestartAfter{5};
    static constexpr std::chrono::seconds calleeRestartAfter{8};
    static constexpr std::chrono::seconds cutOffAfter{20};
    static constexpr std::chrono::seconds silentFor{20};
    static constexpr std::chrono::seconds checkEvery{5};
    static constexpr std::chrono::seconds routeAgainAfter{2};
    static constexpr int routeRetries = 5;
    static constexpr std::chrono::seconds probeEvery{45};
    static constexpr int probesKept = 12;

    // Tests a direct way through the route probe of `host`. Tasks and timers stop with `owner`.
    CallRouteWatch(CallState& call, CallConnection& connection, CallHost& host, CallEvents& events, QObject* owner);

    // The call connected: the route is checked and the sound listened for.
    void connected();
    // The connection's own reports while the call is connected.
    void connectionStateChanged(RtcPeerConnectionState state);
    void iceStateChanged(RtcIceConnectionState state);
    // The call ended, or another begins.
    void stop();
    // Checks the route now (connecting words it, a connected report asks again).
    void checkRouteSoon();

private:
    void cut();
    void mended();
    void drop(const QString& why);
    void listenForThem();
    QCoro::Task<> checkHeard(QString callId);
    QCoro::Task<> checkRoute(QString callId);
    void keepTryingDirect();
    QCoro::Task<> tryDirect(QString callId);

    CallState& call_;
    CallConnection& connection_;
    CallHost& host_;
    CallEvents& events_;
    QObject* owner_;

    int routeChecks_ = 0;
    Timer routeAgain_;
    Timer directTimer_;
    int directTries_ = 0;
    Timer reconnect_;
    Timer cutOff_;
    Timer hearCheck_;
    qint64 heardBytes_ = -1;
    Timestamp heardAt_;
    bool heardAny_ = false;
};

}  // namespace velto
