#pragma once
// What the parts of a call (its connection, escalation and route watch) tell the call engine and
// ask of it. VeltoCalls implements it for its own parts; a test may give a fake.
#include "chat_advanced/src/calls/call_signal.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace velto {

class CallEvents {
public:
    virtual ~CallEvents() = default;

    virtual void notify() = 0;
    virtual void showStatus(const QString& words) = 0;
    // A signal to the other side of the call: posted and awaited, or posted in the background.
    virtual QCoro::Task<> postSignal(CallSignal signal) = 0;
    virtual void signalLater(CallSignal signal) = 0;

    // The connection: a track of their media came; its own state reports; a restart went out
    // while the call was connecting (its wait starts again); a restart completed, on the side
    // that started it once their answer is set, on the other once its answer went out.
    virtual void theirTrack(const RtcTrackEvent& event) = 0;
    virtual void connectionStateChanged(const QString& callId, RtcPeerConnectionState state) = 0;
    virtual void iceStateChanged(const QString& callId, RtcIceConnectionState state) = 0;
    virtual void restartStarted() = 0;
    virtual void restartCompleted() = 0;

    // The escalation: the call connected, shown with these words; it ends, telling the other
    // side why.
    virtual void markConnected(const QString& words) = 0;
    virtual void endWithBye(const QString& byeReason, const QString& statusText, const QString& outcome) = 0;

    // The route watch: the connected call dropped (the other side is told); the sender's video
    // and audio presets follow the route found.
    virtual void dropped() = 0;
    virtual void applyQualities() = 0;
};

}  // namespace velto
