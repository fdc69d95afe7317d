#pragma once
// The call engine: the one two-party call of the process. It places and answers calls, takes
// the call signals that arrive as "BWCALL1 " chat control lines (the chat engine's takers),
// runs the phases of a call with their timers and ends it with a status sentence and an
// outcome. The call screens read its state and redraw on changed().
#include "chat_advanced/src/services/calls/call_phase.h"
#include "chat_advanced/src/services/calls/call_signal.h"
#include "chat_advanced/src/services/calls/call_signal_codec.h"
#include "chat_advanced/src/services/calls/call_signal_post.h"
#include "chat_advanced/src/services/calls/peer_connection.h"
#include "chat_simple/src/engine/ordered_set.h"
#include "platform/src/json.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QHash>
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
    static constexpr std::chrono::milliseconds gatherFor{1200};
    static constexpr std::chrono::seconds gatherKnownKind{3};
    static constexpr std::chrono::milliseconds candidateBatch{250};
    static constexpr std::chrono::seconds pollWhileSettingUp{1};
    static constexpr std::chrono::seconds pollWhileConnected{2};

    using ConnectionMaker = std::function<QCoro::Task<std::unique_ptr<PeerConnection>>(bool video)>;

    // What the engine needs of the rest of the app; instance() fills it from the chat engine.
    struct Setup {
        MessageKeys* keys = nullptr;
        std::function<QCoro::Task<>(Json value)> prepare;
        // The signed-in member's own user id, 0 when signed out.
        std::function<qint64()> me;
        // Posts one chat text to a member as it is.
        std::function<QCoro::Task<>(qint64 to, QString body)> post;
        // Opens the media and the peer connection of a call; throws when that is refused.
        ConnectionMaker openConnection;
        // The chat's name of the conversation with a member, else their friends-list label.
        std::function<QString(qint64 userId)> nameOf;
        // Whether the member shows as offline to that member.
        std::function<bool(qint64 userId)> hidesFrom;
        // The chat engine's quick poll, and its "keep syncing in the background" question.
        std::function<void(std::optional<std::chrono::milliseconds>)> quickPoll;
        std::function<void(std::function<bool()>)> busyWithCall;
    };

    // Slots that start-up fills; an empty one leaves its part off.
    struct Hooks {
        // An incoming call started to ring (the call page opens).
        std::function<void()> onRing;
        // File-beam signals, with the sender's id.
        std::function<void(const CallSignal& signal, qint64 fromUserId)> onFileSignal;
        // What a call notification already settled for this call here ("declined", "done"), or none.
        std::function<std::optional<QString>(const QString& callId)> settled;
        // The device's peer connections (instance() opens calls through it).
        ConnectionMaker openConnection;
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
    bool theirVideoOn() const { return theirVideoOn_; }
    bool theyRecord() const { return theyRecord_; }
    bool theyMuted() const { return theyMuted_; }
    bool theyAddVideo() const { return theyAddVideo_; }
    // The time since the call connected; zero when it did not.
    std::chrono::milliseconds length() const;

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

signals:
    void changed();

private:
    void notify() { emit changed(); }
    bool still(const QString& id, CallPhase phase) const { return callId_ == id && phase_ == phase; }
    void begin(qint64 peerUserId, const QString& callId, bool outgoing, bool video, const QString& name);
    void end(std::optional<QString> statusText, const QString& outcome);
    void forgetOld();
    void putOver(const QString& callId);
    void rememberSeen(const QString& id);
    void settledHere(const QString& callId, const QString& word);
    void byeLater(const QString& callId, const QString& reason, qint64 to);
    void signalLater(CallSignal signal);
    static QString failureText(std::exception_ptr error);

    // Receiving.
    QCoro::Task<> openAndHandle(QString payload, qint64 fromUserId, Timestamp at);
    QCoro::Task<> on(CallSignal signal, qint64 fromUserId, Timestamp at);
    QCoro::Task<> onOffer(CallSignal signal, qint64 fromUserId, Timestamp at);
    QCoro::Task<> onAnswer(CallSignal signal);
    void onBye(const CallSignal& signal, qint64 fromUserId);
    void onElsewhere(const CallSignal& signal);
    bool isByeFor(const QString& text) const;

    // The peer connection and the candidates.
    QCoro::Task<std::shared_ptr<PeerConnection>> openConnection(QString callId, bool video);
    QCoro::Task<> theirDescription(std::shared_ptr<PeerConnection> connection, QString sdp);
    QCoro::Task<> takeAddresses(QString text);
    QCoro::Task<> addTheir(std::shared_ptr<PeerConnection> connection, QString line);
    void foundOne(const QString& callId, const QString& candidate);
    void sendFound();
    void awaitConnection();
    void connected(const QString& callId);
    void giveUp();

    Setup setup_;
    CallSignalCodec codec_;
    CallSignalPost* post_;  // a child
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
    bool theirVideoOn_ = false;
    bool theyRecord_ = false;
    bool theyMuted_ = false;
    bool theyAddVideo_ = false;
    QString offer_;
    Timer deadline_;  // the ring timer, later the connect deadline

    std::shared_ptr<PeerConnection> connection_;
    bool gathered_ = false;
    QStringList found_;
    Timer foundTimer_;
    QStringList theirPending_;
    bool theirSet_ = false;
    QString theirMid_;
    std::optional<QString> tryKind_;

    std::map<QString, Timestamp> over_;
    OrderedSet<QString> seenIds_;
    QHash<QString, bool> expected_;
    OrderedSet<QString> toldElsewhere_;
};

}  // namespace velto
