#pragma once
// What the member sends and hears during a call: muting, the speaker, the camera, and video
// turned on or off with the renegotiation that adds or drops it on either side. The call engine
// (velto_calls.h) owns one for its call; the call screens press it through VeltoCalls::media().
#include "chat_advanced/src/calls/call_connection.h"
#include "chat_advanced/src/calls/call_events.h"
#include "chat_advanced/src/calls/call_sender.h"
#include "chat_advanced/src/calls/call_signal.h"
#include "chat_advanced/src/calls/call_state.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class CallMediaControls {
public:
    // setVideo's answer when the camera is not allowed.
    static inline const QString cameraNotAllowed =
        QStringLiteral("Velto One needs the camera to turn video on. Allow it in this device's settings.");

    // Without a device the camera does not switch. Tasks end with `owner`.
    CallMediaControls(CallState& call, CallConnection& connection, CallSender& sender, RtcDevice* device,
                      CallEvents& events, QObject* owner);

    void setMuted(bool on);
    void setSpeaker(bool on);
    void switchCamera();
    // Answers a sentence when the video could not be turned so.
    QCoro::Task<std::optional<QString>> setVideo(bool on);

    // A call begins, with video or not.
    void begin(bool video);
    // The call connected: a video call that went on without this side's camera tells the other
    // side its video is off, as turning the camera off does.
    void connected();
    // What came from the other side: their offer to add or drop video (answered, or told that
    // it failed), and the word of their video ("on", "screen", "off").
    QCoro::Task<> onVideoOffer(CallSignal signal);
    void theirState(const QString& word);

private:
    // The camera turned on or off here and the other side told.
    QCoro::Task<> switchVideo(QString id, bool on);
    // Their offer answered, the answer sent with the addresses found.
    QCoro::Task<> answerVideo(CallSignal signal);

    CallState& call_;
    CallConnection& connection_;
    CallSender& sender_;
    RtcDevice* device_;
    CallEvents& events_;
    QObject* owner_;
    QString theirVideo_;  // the last word of their video
};

}  // namespace velto
