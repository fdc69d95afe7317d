#pragma once
// The call engine: the one two-party call of the process. It places and answers calls, takes
// the call signals that arrive as "BWCALL1 " chat control lines (the chat engine's takers),
// runs the phases of a call with their timers and ends it with a status sentence and an
// outcome. The call screens read its state and redraw on changed().
#include "chat_advanced/src/services/calls/call_control.h"
#include "chat_advanced/src/services/calls/call_log.h"
#include "chat_advanced/src/services/calls/call_phase.h"
#include "chat_advanced/src/services/calls/call_signal.h"
#include "chat_advanced/src/services/calls/call_signal_codec.h"
#include "chat_advanced/src/services/calls/call_signal_post.h"
#include "chat_advanced/src/services/calls/known_calls.h"
#include "chat_advanced/src/services/calls/call_route.h"
#include "platform/src/json.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class MessageKeys;
struct ChatLine;
struct ServerMessage;

class VeltoCalls : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds ringFor{45};
    static constexpr std::chrono::seconds linesKept{120};  // older signal lines are dropped
    static constexpr std::chrono::seconds overKept{300};
    static constexpr size_t seenKept = 200;
    static constexpr size_t toldKept = 50;
    static constexpr std::chrono::seconds callerDeadline{60};
    static constexpr std::chrono::seconds calleeDeadline{65};
    static constexpr std::chrono::seconds progressAfter{12};
    static constexpr std::chrono::milliseconds gatherFor{1200};
    static constexpr std::chrono::seconds gatherKnownKind{3};
    static constexpr std::chrono::seconds gatherRestart{3};
    static constexpr std::chrono::seconds gatherRelayOnly{6};
    static constexpr std::chrono::seconds relayWait{3};
    static constexpr std::chrono::milliseconds candidateBatch{250};
    static constexpr std::chrono::seconds routeWordingEvery{1};
    static constexpr int routeWordingTimes = 30;
    static constexpr std::chrono::milliseconds byeAckWait{800};
    static constexpr std::chrono::milliseconds ctlSettle{250};
    static constexpr std::chrono::seconds pollWhileSettingUp{1};
    static constexpr std::chrono::seconds pollWhileConnected{2};
    static constexpr int controlChannelId = 7;
    static inline const QString controlLabel = QStringLiteral("velto-ctl");
    static inline const QString wordsLabel = QStringLiteral("bw-choose");
    // Three public STUN servers of one provider; the first is the one webrtcbin takes.
    static inline const QStringList builtInStun = {QStringLiteral("stun:stun.l.google.com:19302"),
                                                   QStringLiteral("stun:stun1.l.google.com:19302"),
                                                   QStringLiteral("stun:stun.l.google.com:3478")};

    using MediaOpener = std::function<QCoro::Task<std::shared_ptr<MediaStream>>(MediaConstraints)>;
    using ConnectionMaker = std::function<std::shared_ptr<RtcPeerConnection>(RtcConfiguration)>;

    // What the engine needs of the rest of the app; instance() fills it from the chat engine.
    struct Setup {
        MessageKeys* keys = nullptr;
        std::function<QCoro::Task<>(Json value)> prepare;
        // The signed-in member's own user id, 0 when signed out.
        std::function<qint64()> me;
        // Posts one chat text to a member as it is.
        std::function<QCoro::Task<>(qint64 to, QString body)> post;
        // The device's microphone and camera, and its peer connections; opening media throws
        // when the device refuses.
        MediaOpener openMedia;
        ConnectionMaker openConnection;
        // The STUN URLs of the connection's first ICE server entry.
        QStringList stunServers = builtInStun;
        // The chat's name of the conversation with a member, else their friends-list label.
        std::function<QString(qint64 userId)> nameOf;
        // Whether the member shows as offline to that member.
        std::function<bool(qint64 userId)> hidesFrom;
        // The chat engine's quick poll, and its "keep syncing in the background" question.
        std::function<void(std::optional<std::chrono::milliseconds>)> quickPoll;
        std::function<void(std::function<bool()>)> busyWithCall;
        // The route last found to a member, and forgetting it; the relay servers of the service.
        std::function<std::optional<CallRoute>(qint64 userId)> storedRoute;
        std::function<void(qint64 userId)> forgetRoute;
        std::function<QCoro::Task<std::vector<RtcIceServer>>()> relayServers;
        // The call log: the record to the service, and the notice line into the conversation.
        std::function<QCoro::Task<>(Json record)> logCall;
        std::function<void(qint64 peerUserId, const ChatLine& line)> addCallLine;
        // A call ended: the chat engine stops when the app is in the background.
        std::function<void()> callEnded;
    };

    // Slots that start-up fills; an empty one leaves its part off.
    struct Hooks {
        // An incoming call started to ring (the call page opens).
        std::function<void()> onRing;
        // File-beam signals, with the sender's id.
        std::function<void(const CallSignal& signal, qint64 fromUserId)> onFileSignal;
        // What a call notification already settled for this call here ("declined", "done"), or none.
        std::function<std::optional<QString>(const QString& callId)> settled;
        // The device's media and peer connections (instance() opens calls through them).
        MediaOpener openMedia;
        ConnectionMaker openConnection;
        // The STUN URLs calls use instead of the built-in ones (an empty list: none).
        std::optional<QStringList> stunServers;
    };
    static inline Hooks hooks;
    // Puts the hooks back as they were when it is destroyed (tests).
    class HooksScope {
    public:
        HooksScope() : saved_(hooks) {}
        ~HooksScope() { hooks = saved_; }

    private:
        Hooks saved_;
    };

    explicit VeltoCalls(Setup setup, QObject* parent = nullptr);
    ~VeltoCalls() override;
    static VeltoCalls& instance();

    // State the call screens read.
    CallPhase phase() const { return phase_; }
    bool inProgress() const { return phase_ != CallPhase::idle && phase_ != CallPhase::ended; }
    const std::optional<QString>& callId() const { return callId_; }
    qint64 peerUserId() const { return peerUserId_; }
    const QString& peerName() const { return peerName_; }
    bool outgoing() const { return outgoing_; }
    bool videoCall() const { return videoCall_; }
    const std::optional<QString>& status() const { return status_; }
    const QString& outcome() const { return outcome_; }
    const QString& refusal() const { return refusal_; }
    Timestamp startedAt() const { return startedAt_; }
    const std::optional<Timestamp>& connectedAt() const { return connectedAt_; }
    bool videoOn() const { return videoOn_; }
    bool theirVideoOn() const { return theirVideoOn_; }
    bool theirScreen() const { return theirScreen_; }
    int theirVideoStarts() const { return theirVideoStarts_; }
    bool theyRecord() const { return theyRecord_; }
    bool theyMuted() const { return theyMuted_; }
    bool theyAddVideo() const { return theyAddVideo_; }
    bool relayOnly() const { return relayOnly_; }
    // The time since the call connected; zero when it did not.
    std::chrono::milliseconds length() const;
    // The call's connection and its control channel, while it has them (the call details).
    const std::shared_ptr<RtcPeerConnection>& connection() const { return connection_; }
    bool controlOpen() const;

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
    void unexpect(const QString& callId);
    bool isOver(const QString& callId);
    void didChangeAppLifecycleState(AppLifecycleState state);
    // Restarts ICE of the connected or connecting call: through relay servers only, or with
    // every kind of address (the route watch uses it when a direct way turns up).
    QCoro::Task<> restart(bool relayOnly, bool allWays = false);

Q_SIGNALS:
    void changed();

private:
    void notify() { Q_EMIT changed(); }
    bool still(const QString& id, CallPhase phase) const { return callId_ == id && phase_ == phase; }
    void begin(qint64 peerUserId, const QString& callId, bool outgoing, bool video, const QString& name);
    void settledHere(const QString& callId, const QString& word);
    void signalLater(CallSignal signal);
    static QString failureText(std::exception_ptr error);

    // Receiving (velto_calls.cpp).
    QCoro::Task<> openAndHandle(QString payload, qint64 fromUserId, Timestamp at);
    QCoro::Task<> on(CallSignal signal, qint64 fromUserId, Timestamp at);
    QCoro::Task<> onOffer(CallSignal signal, qint64 fromUserId, Timestamp at);
    QCoro::Task<> onAnswer(CallSignal signal);
    void onBye(const CallSignal& signal, qint64 fromUserId);
    void onElsewhere(const CallSignal& signal);
    bool isByeFor(const QString& text) const;

    // The connection and its addresses (call_connection.cpp).
    QCoro::Task<std::shared_ptr<RtcPeerConnection>> open(QString callId, bool video);
    RtcConfiguration configurationWith(const std::vector<RtcIceServer>& relays, std::optional<QString> policy) const;
    QCoro::Task<std::vector<RtcIceServer>> relaysWithin(std::optional<std::chrono::milliseconds> limit);
    void watchConnection(RtcPeerConnection& connection, const QString& callId);
    void theirTrack(const RtcTrackEvent& event);
    QCoro::Task<QString> gather(std::shared_ptr<RtcPeerConnection> connection, RtcSessionDescription description,
                                std::chrono::milliseconds limit);
    QCoro::Task<QString> answerOn(std::shared_ptr<RtcPeerConnection> connection, std::chrono::milliseconds limit);
    QString publicPart(const QString& sdp);
    QCoro::Task<> sendLan();
    QCoro::Task<> theirDescription(std::shared_ptr<RtcPeerConnection> connection, QString sdp);
    QCoro::Task<> takeAddresses(QString text);
    QCoro::Task<> addTheir(std::shared_ptr<RtcPeerConnection> connection, QString line);
    void foundOne(const QString& callId, const std::optional<RtcIceCandidate>& candidate);
    void sendFound();
    // The configuration of a restart: relay servers only, or every kind of address.
    QCoro::Task<> reconfigure(std::shared_ptr<RtcPeerConnection> connection, bool relayOnly, bool allWays);
    QCoro::Task<> onRestart(CallSignal signal);
    QCoro::Task<> onRestarted(CallSignal signal);
    // Sets the peer's answer on the connection; a failure is a debug line under `area`.
    QCoro::Task<> applyAnswer(std::shared_ptr<RtcPeerConnection> connection, QString sdp, QString area);

    // Waiting for the connection and escalating (call_escalation.cpp).
    void awaitConnection();
    QCoro::Task<> wordRoute(QString callId);
    QCoro::Task<> checkProgress(QString callId);
    void stalled();
    void giveUp();
    void connectionStateChanged(const QString& callId, RtcPeerConnectionState state);
    void connected(const QString& callId);
    void dropped(const QString& why);

    // What the control channel hears, and what goes over it (velto_calls_signals.cpp).
    CallControl::Heard controlHeard();
    QCoro::Task<> signalFast(CallSignal signal);
    void sendBye(const QString& callId, const QString& reason, qint64 to);
    void ackBye(const QString& callId, qint64 fromUserId);
    void byeAnswered(const QString& callId, qint64 fromUserId);
    QCoro::Task<> onVideoOffer(CallSignal signal);
    QCoro::Task<> onVideoAnswer(CallSignal signal);
    void theirState(const QString& word);

    // Ending and the call log (call_ending.cpp).
    void end(std::optional<QString> statusText, const QString& outcome, bool log = true);
    QCoro::Task<> finish(QString callId, std::shared_ptr<RtcPeerConnection> connection,
                         std::shared_ptr<MediaStream> stream, std::optional<CallLogEntry> entry);
    QCoro::Task<> writeLog(CallLogEntry entry);

    Setup setup_;
    CallSignalCodec codec_;
    CallSignalPost* post_;  // a child
    // The control channel and the words channel of the current call.
    CallControl control_;
    SerialQueue signalChain_;
    bool observing_ = false;

    CallPhase phase_ = CallPhase::idle;
    std::optional<QString> callId_;
    qint64 peerUserId_ = 0;
    QString peerName_;
    bool outgoing_ = false;
    bool videoCall_ = false;
    std::optional<QString> status_;
    QString outcome_;
    QString refusal_;
    Timestamp startedAt_;
    std::optional<Timestamp> connectedAt_;
    bool videoOn_ = false;
    bool theirVideoOn_ = false;
    bool theirScreen_ = false;
    int theirVideoStarts_ = 0;
    bool theyRecord_ = false;
    bool theyMuted_ = false;
    bool theyAddVideo_ = false;
    QString offer_;
    Timer deadline_;  // the ring timer, later the connect deadline
    Timer progressCheck_;
    Timer ticker_;

    // The connection of the current call.
    std::shared_ptr<RtcPeerConnection> connection_;
    std::shared_ptr<MediaStream> localStream_;
    std::shared_ptr<MediaStream> theirStream_;
    bool gathered_ = false;
    QStringList found_;
    Timer foundTimer_;
    QStringList lanToSend_;
    QStringList lanSent_;
    QStringList theirPending_;
    bool theirSet_ = false;
    QString theirMid_;
    std::optional<QString> tryKind_;
    bool relayOnly_ = false;
    std::optional<CallRoute> storedRoute_;
    bool triedAllWays_ = false;
    bool restarting_ = false;
    std::shared_ptr<Completion<>> gathering_;

    QString theirVideo_;

    KnownCalls known_{overKept, seenKept, toldKept};
};

}  // namespace velto
