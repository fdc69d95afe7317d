#pragma once
// The call engine: the one two-party call of the process. It places and answers calls, takes
// the call signals that arrive as "BWCALL1 " chat control lines (the chat engine's takers),
// runs the phases of a call with their timers and ends it with a status sentence and an
// outcome. The call screens read its state and redraw on changed(). Its connection, the
// escalation of a call that does not connect, the end of a call, what it says to the other
// side, its media controls, its qualities and its recording here are parts of their own; the
// screens press the last three directly (media(), qualities(), recorder()).
#include "chat_advanced/src/calls/call_connection.h"
#include "chat_advanced/src/calls/call_control.h"
#include "chat_advanced/src/calls/call_ending.h"
#include "chat_advanced/src/calls/call_escalation.h"
#include "chat_advanced/src/calls/call_events.h"
#include "chat_advanced/src/calls/call_host.h"
#include "chat_advanced/src/calls/call_leveler.h"
#include "chat_advanced/src/calls/call_media_controls.h"
#include "chat_advanced/src/calls/call_phase.h"
#include "chat_advanced/src/calls/call_qualities.h"
#include "chat_advanced/src/calls/call_recorder.h"
#include "chat_advanced/src/calls/call_route.h"
#include "chat_advanced/src/calls/call_route_watch.h"
#include "chat_advanced/src/calls/call_sender.h"
#include "chat_advanced/src/calls/call_signal.h"
#include "chat_advanced/src/calls/call_signal_codec.h"
#include "chat_advanced/src/calls/call_signal_post.h"
#include "chat_advanced/src/calls/call_state.h"
#include "chat_advanced/src/calls/known_calls.h"
#include "platform/src/json.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class MessageKeys;
struct ChatLine;
struct ServerMessage;

class VeltoCalls : public QObject, private CallEvents {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds ringFor{45};
    static constexpr std::chrono::seconds linesKept{120};  // older signal lines are dropped
    static constexpr std::chrono::seconds overKept{300};
    static constexpr size_t seenKept = 200;
    static constexpr size_t toldKept = 50;
    static constexpr std::chrono::seconds pollWhileSettingUp{1};
    static constexpr std::chrono::seconds pollWhileConnected{2};

    // Slots that start-up fills; an empty one leaves its part off.
    struct Hooks {
        // An incoming call started to ring (the call page opens).
        std::function<void()> onRing;
        // File-beam signals, with the sender's id.
        std::function<void(const CallSignal& signal, qint64 fromUserId)> onFileSignal;
        // What a call notification already settled for this call here ("declined", "done"), or none.
        std::function<std::optional<QString>(const QString& callId)> settled;
        // The device's microphone, camera and peer connections. The engines take it once, when
        // they are made (instance(), the file beam, the direct links); empty: calls are off.
        std::function<RtcDevice&()> device;
        // The STUN URLs calls use instead of the built-in ones (an empty list: none). A function,
        // so that the start-up check can walk the slots (a QStringList field defeats it).
        std::function<QStringList()> stunServers;
        // Starts the shared transcription of a recording part sent into the chat with that key.
        std::function<void(QString chatKey, qint64 serverId, QByteArray bytes, QString extension)> transcribeRecording;
        VELTO_HOOK_FIELDS(onRing, onFileSignal, settled, device, stunServers, transcribeRecording)
    };
    static inline Hooks hooks;

    // `host` is the rest of the app (call_host.h); it outlives the engine. Without a device no
    // call opens ("calls are not available on this device").
    VeltoCalls(CallHost& host, RtcDevice* device, QObject* parent = nullptr);
    ~VeltoCalls() override;
    static VeltoCalls& instance();
    // The device start-up gave (hooks.device), or none; its STUN URLs, else the built-in ones.
    static RtcDevice* hookedDevice();
    static QStringList hookedStunServers();
    // Runs `run` with the app's engine once it is made (the first call signal or call makes
    // it), or at once when it already is.
    static void onInstance(std::function<void(VeltoCalls&)> run);

    // The call as the call screens read it.
    const CallState& state() const { return state_; }
    bool inProgress() const { return state_.inProgress(); }
    // The call's media and peer connection (the call details read it, the route watch restarts
    // it, restarts() counts them), its control channel, and what is known of calls beyond the
    // current one.
    CallConnection& connection() { return connection_; }
    const CallControl& control() const { return control_; }
    KnownCalls& known() { return known_; }
    // What the member sends and hears, the presets both parties agree on, and recording here.
    CallMediaControls& media() { return media_; }
    CallQualities& qualities() { return qualities_; }
    CallRecorder& recorder() { return recorder_; }
    const CallLeveler& leveler() const { return leveler_; }

    // Operations; none throws.
    QCoro::Task<> call(qint64 peerUserId, QString name, bool video);
    QCoro::Task<> accept();
    void decline();
    QCoro::Task<> declineUnrung(qint64 fromUserId, QString callId);
    void hangUp();
    void reset();
    // The chat engine's taker: true when the message was a call signal line (consumed).
    bool take(const ServerMessage& message);
    // A call notification was opened for a call not yet known here; `answer`: the member answers.
    void expect(const QString& callId, bool answer);

Q_SIGNALS:
    void changed();
    // A restart of the connection completed (connection().restarts() counts them).
    void restartDone();

private:
    // What the call's parts tell the engine.
    void notify() override { Q_EMIT changed(); }
    void showStatus(const QString& words) override;
    QCoro::Task<> postSignal(CallSignal signal) override;
    void signalLater(CallSignal signal) override;
    void theirTrack(const RtcTrackEvent& event) override;
    void connectionStateChanged(const QString& callId, RtcPeerConnectionState state) override;
    void iceStateChanged(const QString& callId, RtcIceConnectionState state) override;
    void restartStarted() override;
    void restartCompleted() override;
    void markConnected(const QString& words) override;
    void endWithBye(const QString& byeReason, const QString& statusText, const QString& outcome) override;
    void dropped() override;
    void applyQualities() override;

    void begin(qint64 peerUserId, const QString& callId, bool outgoing, bool video, const QString& name);
    void settledHere(const QString& callId, const QString& word);
    // The media and connection opened and the offer sent, then the ring timer set.
    QCoro::Task<> placeCall(QString id, qint64 peerUserId, bool video);
    // The media and connection opened on their offer and the answer sent.
    QCoro::Task<> answerCall(QString id);

    // Receiving (velto_calls.cpp).
    QCoro::Task<> openAndHandle(QString payload, qint64 fromUserId, Timestamp at);
    QCoro::Task<> on(CallSignal signal, qint64 fromUserId, Timestamp at);
    QCoro::Task<> onOffer(CallSignal signal, qint64 fromUserId, Timestamp at);
    QCoro::Task<> onAnswer(CallSignal signal);
    void onBye(const CallSignal& signal, qint64 fromUserId);
    void onElsewhere(const CallSignal& signal, qint64 fromUserId);

    // What the control channel hears, told to the engine.
    class ControlHeard final : public CallControlListener {
    public:
        explicit ControlHeard(VeltoCalls& calls) : calls_(calls) {}
        void controlOpened() override;
        void signalOnControl(const QString& callId, const QString& body) override;
        void byeOnControl(const QString& callId, const QString& reason) override;
        void byeAckOnControl(const QString& callId) override;

    private:
        VeltoCalls& calls_;
    };

    // Ends the call at once: the screens see it before the teardown.
    void end(std::optional<QString> statusText, const QString& outcome, bool log = true);

    CallHost& host_;
    CallSignalCodec codec_;
    CallSignalPost* post_;  // a child
    // The control channel and the words channel of the current call.
    ControlHeard controlHeard_{*this};
    CallControl control_;
    SerialQueue signalChain_;
    bool observing_ = false;

    CallState state_;
    CallSender sender_;
    QString offer_;  // their offer, until it is answered
    Timer ringTimer_;
    Timer ticker_;
    CallConnection connection_;
    CallEscalation escalation_;
    CallRouteWatch routeWatch_;
    CallLeveler leveler_{this};
    CallEnding ending_;
    CallMediaControls media_;
    CallQualities qualities_;
    CallRecorder recorder_;
    KnownCalls known_{overKept, seenKept, toldKept};
};

}  // namespace velto
