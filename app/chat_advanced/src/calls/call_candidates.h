#pragma once
// The addresses of the current call as they go out and come in: the ones found after gathering
// go in batches of "candidate" signals, private-network ones apart in "lan" signals (again after
// the answer, since the callee may have had no call yet), and theirs wait until their
// description is set. The call's connection (call_connection.h) owns one.
#include "chat_advanced/src/calls/call_events.h"
#include "chat_advanced/src/calls/call_state.h"
#include "toolkit_core/src/timers.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class CallCandidates {
public:
    static constexpr std::chrono::milliseconds candidateBatch{250};

    // Their addresses go on `connection`, the call's connection as it is at the time. Tasks and
    // timers stop with `owner`.
    CallCandidates(const CallState& call, const std::shared_ptr<RtcPeerConnection>& connection, CallEvents& events,
                   QObject* owner);

    // Forgets the last call, before a new one.
    void forget();
    // The call ended: no batch goes out any more.
    void stop() { foundTimer_.cancel(); }
    // Our description was gathered: what is found from now on trickles.
    void gathered() { gathered_ = true; }
    // The description without its private-network candidates, which are kept to go in "lan".
    QString publicPart(const QString& sdp);
    QCoro::Task<> sendLan();
    // What went in "lan" before their answer goes again.
    void sendLanAgain();
    // An address found for the call `callId`.
    void found(const QString& callId, const std::optional<RtcIceCandidate>& candidate);
    // Their description is set on `connection`: the addresses that waited for it go on.
    QCoro::Task<> theirDescription(std::shared_ptr<RtcPeerConnection> connection, QString sdp);
    // Their addresses, one a line.
    QCoro::Task<> take(QString text);

private:
    QCoro::Task<> addTheir(std::shared_ptr<RtcPeerConnection> connection, QString line);
    void sendFound();

    const CallState& call_;
    const std::shared_ptr<RtcPeerConnection>& connection_;
    CallEvents& events_;
    QObject* owner_;

    bool gathered_ = false;
    QStringList found_;
    Timer foundTimer_;
    QStringList lanToSend_;
    QStringList lanSent_;
    QStringList theirPending_;
    bool theirSet_ = false;
    QString theirMid_;
};

}  // namespace velto
